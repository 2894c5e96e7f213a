// Pictures the stand-in serves for its demo marketplace: game icons, avatars, covers and media, drawn
// here as small SVGs (made by the project), so the demo shows pictures without any outside file.
const PALETTE = ['#7C3AED', '#2563EB', '#DB2777', '#D97706', '#059669', '#0891B2', '#DC2626', '#4F46E5']

function escapeXml(value: string): string {
  return value.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`)
}

export function letterSvg(letter: string, color: string, size = 96): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 96 96"><rect width="96" height="96" rx="22" fill="${color}"/><circle cx="72" cy="22" r="30" fill="#fff" fill-opacity=".14"/><text x="48" y="62" font-size="42" font-family="sans-serif" font-weight="700" text-anchor="middle" fill="#fff">${escapeXml(letter)}</text></svg>`
}

export function avatarSvg(index: number): string {
  const color = PALETTE[index % PALETTE.length]
  const hue = (index * 47) % 360
  return `<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96"><defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="hsl(${hue},70%,62%)"/><stop offset="1" stop-color="${color}"/></linearGradient></defs><rect width="96" height="96" fill="url(#g)"/><circle cx="48" cy="38" r="17" fill="#fff" fill-opacity=".9"/><path d="M16 92c4-20 17-30 32-30s28 10 32 30z" fill="#fff" fill-opacity=".9"/></svg>`
}

export function coverSvg(index: number): string {
  const a = PALETTE[index % PALETTE.length]
  const b = PALETTE[(index + 3) % PALETTE.length]
  return `<svg xmlns="http://www.w3.org/2000/svg" width="430" height="280" viewBox="0 0 430 280"><defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${a}"/><stop offset="1" stop-color="${b}"/></linearGradient></defs><rect width="430" height="280" fill="url(#g)"/><g fill="#fff" fill-opacity=".16"><circle cx="340" cy="60" r="90"/><circle cx="60" cy="250" r="70"/><rect x="150" y="110" width="140" height="140" rx="28" transform="rotate(18 220 180)"/></g></svg>`
}

export function svgReply(body: string): { status: number; body: string; headers: Record<string, string> } {
  return { status: 200, body, headers: { 'Content-Type': 'image/svg+xml', 'Cache-Control': 'max-age=3600' } }
}
