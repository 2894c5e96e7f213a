// The parts of the SVGA player package the gift animations use (its published entry ships no types).
declare module 'svga-web' {
  export class Downloader {
    get(url: string): Promise<ArrayBuffer>
  }
  export class Parser {
    do(data: ArrayBuffer): Promise<unknown>
  }
  export class Player {
    constructor(canvas: HTMLCanvasElement | string)
    set(options: Record<string, unknown>): void
    mount(movie: unknown): Promise<void>
    $on(event: string, handler: () => void): this
    start(): void
    stop(): void
    clear(): void
    destroy(): void
  }
}
