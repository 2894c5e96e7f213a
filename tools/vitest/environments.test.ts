import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { describe, expect, it } from 'vitest'
import { interfaceTestsByEnvironment, needsDom } from './environments'

describe('which tests need a DOM', () => {
  it.each([
    ["import { mount } from '@vue/test-utils'", true],
    ["import Dialog from './Dialog.vue'", true],
    ['document.body.innerHTML = ""', true],
    ['localStorage.setItem("k", "v")', true],
    ['window.dispatchEvent(new KeyboardEvent("keydown"))', true],
    ['await new Promise((done) => requestAnimationFrame(done))', true],
    ['const el: HTMLElement = host', true],
    ['expect(parseAmount("1.50")).toBe(150)', false],
    ['const server = await startStandin()', false],
    ['// @vitest-environment node\nwindow.x = 1', false],
    ['// @vitest-environment happy-dom\nexpect(1).toBe(1)', true],
  ])('%s → %s', (text, dom) => {
    expect(needsDom(text)).toBe(dom)
  })

  it('reads the test helpers a test imports and the helpers they are built on, not the product code, and keeps a test that sets the time zone apart', () => {
    const root = mkdtempSync(join(tmpdir(), 'environments-'))
    const files: Record<string, string> = {
      'ui/a/helper.test.ts': "import { serve } from './testServer'\nimport { rule } from './rule'",
      'ui/a/testServer.ts': 'export const serve = () => localStorage.clear()',
      'ui/a/rule.ts': 'export const rule = () => window.innerWidth',
      'ui/a/pure.test.ts': "import { rule } from './rule'",
      'ui/b/alias.test.ts': "import { world } from '@/a/testWorld'",
      'ui/a/testWorld.ts': 'export const world = () => document.title',
      'ui/d/built.test.ts': "import { serve } from './testHelper'",
      'ui/d/testHelper.ts': "export { serve } from '../a/testServer'",
      'ui/c/zone.test.ts': "const zone = process.env.TZ\nprocess.env.TZ = 'America/Los_Angeles'\ndocument.title = zone",
      'ui/c/readsZone.test.ts': "expect(process.env.TZ === 'UTC').toBe(true)",
    }
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(dirname(join(root, path)), { recursive: true })
      writeFileSync(join(root, path), text)
    }
    expect(interfaceTestsByEnvironment(root)).toEqual({
      node: ['ui/a/pure.test.ts', 'ui/c/readsZone.test.ts'],
      dom: ['ui/a/helper.test.ts', 'ui/b/alias.test.ts', 'ui/d/built.test.ts'],
      ownProcess: { node: [], dom: ['ui/c/zone.test.ts'] },
    })
  })
})
