import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join, relative } from 'node:path'
import { describe, expect, it } from 'vitest'
import { DARK_THEME, DEFAULT_LIGHT_THEME, GREEN_LIGHT_THEME, YELLOW_LIGHT_THEME } from './palettes'

const UI = join(import.meta.dirname, '../..')

function styleSources(dir: string): string[] {
  const found: string[] = []
  for (const name of readdirSync(dir)) {
    const path = join(dir, name)
    if (statSync(path).isDirectory()) {
      if (name !== 'fonts') found.push(...styleSources(path))
    } else if (name.endsWith('.vue') || name.endsWith('.css')) {
      found.push(path)
    }
  }
  return found
}

const sources = styleSources(UI).map((path) => ({ path: relative(UI, path), text: readFileSync(path, 'utf8') }))

// Components take their colours from the palette so that every palette, the dark one included, covers
// them; a hex colour may only stand as the fallback of a theme variable.
describe('theme tokens', () => {
  it('no component or style sheet names a raw hex colour', () => {
    const raw = sources.flatMap(({ path, text }) =>
      text
        .replace(/var\(--[\w-]+,\s*#[0-9a-fA-F]{3,8}\)/g, '')
        .split('\n')
        .flatMap((line, index) => (/#[0-9a-fA-F]{3,8}\b/.test(line) ? [`${path}:${index + 1}: ${line.trim()}`] : [])),
    )
    expect(raw).toEqual([])
  })

  it('every theme variable a component reads is defined by every palette', () => {
    const used = new Set(sources.flatMap(({ text }) => [...text.matchAll(/var\((--theme-[\w-]+)/g)].map((match) => match[1])))
    for (const palette of [DEFAULT_LIGHT_THEME, GREEN_LIGHT_THEME, YELLOW_LIGHT_THEME, DARK_THEME]) {
      expect([...used].filter((name) => !(name in palette))).toEqual([])
    }
  })
})
