// How many children of a one-line row fit: the running width is the children's widths plus the gaps
// between them; the first child always stays, and a child that overflows by at most 0.5 px stays too.
export function fitCount(widths: readonly number[], gap: number, available: number): number {
  if (widths.length === 0) return 0
  let running = widths[0]
  for (let index = 1; index < widths.length; index += 1) {
    running += gap + widths[index]
    if (running - available > 0.5) return index
  }
  return widths.length
}
