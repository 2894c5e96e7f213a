export interface KeyHash {
  g: number;
  f1: number;
  f2: number;
}
export function hashKey(bytes: Uint8Array, seed: bigint): KeyHash;
export function slotOf(hashes: KeyHash, d0: number, d1: number, n: number): number;
export function buildIndex(keys: string[]): { seed: bigint; pairs: [number, number][]; order: number[] };
export function inlineScriptHashes(html: string): string[];
export function generate(options: { dist: string; symbol: string }): Promise<{
  source: string;
  stats: { count: number; stored: number; raw: number; scripts: number; inlineScripts: number };
}>;
