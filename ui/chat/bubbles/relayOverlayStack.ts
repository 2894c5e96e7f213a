// The open chat-record overlays, innermost last: Escape closes only the topmost one.
const stack: number[] = []
let next = 1

export function pushRelayOverlay(): number {
  const id = next++
  stack.push(id)
  return id
}

export function removeRelayOverlay(id: number): void {
  const at = stack.indexOf(id)
  if (at >= 0) stack.splice(at, 1)
}

export function isTopRelayOverlay(id: number): boolean {
  return stack.length > 0 && stack[stack.length - 1] === id
}
