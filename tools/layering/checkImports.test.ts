import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { afterEach, describe, expect, it } from 'vitest'
import { checkImports, compareWithBaseline, readBaseline, runCheck } from './checkImports'

const trees: string[] = []

/** Writes a small ui/ tree of files to a temporary folder and answers its path. */
function tree(files: Record<string, string>): string {
  const root = mkdtempSync(join(tmpdir(), 'layering-'))
  trees.push(root)
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, path)), { recursive: true })
    writeFileSync(join(root, path), text)
  }
  return root
}

afterEach(() => {
  for (const root of trees.splice(0)) rmSync(root, { recursive: true, force: true })
})

// A tree that keeps every rule: the entry imports the app, the app the areas through their public faces,
// the areas what lies below them (core and kit by any path), with type-only imports inside an area going
// both ways.
const SOUND: Record<string, string> = {
  'main.ts': "import App from './App.vue'\nimport { http } from './core/http'\n",
  'App.vue': "<script setup lang=\"ts\">\nimport AppRoot from '@/app/AppRoot.vue'\n</script>\n<template><AppRoot /></template>\n",
  'app/AppRoot.vue': "<script setup lang=\"ts\">\nimport { LoginView } from '@/auth'\nimport { chat } from '@/im'\nimport { ChatPane } from '@/chat'\n</script>\n",
  'auth/index.ts': "export { default as LoginView } from './views/LoginView.vue'\nexport type { Login } from './authRepository'\n",
  'auth/views/LoginView.vue': "<script setup lang=\"ts\">\nimport { login } from '../authRepository'\nimport { chat } from '@/im'\nimport BaseDialog from '@/kit/BaseDialog.vue'\n</script>\n",
  'auth/authRepository.ts': "import { http } from '@/core/http'\nimport type { Chat } from '@/im'\nimport type { View } from './views/view'\nexport const login = () => http\n",
  'auth/views/view.ts': "import type { Login } from '../authRepository'\nexport type View = Login\n",
  'chat/index.ts': "export { default as ChatPane } from './ChatPane.vue'\n",
  'chat/ChatPane.vue': "<script setup lang=\"ts\">\nimport { LoginView } from '@/auth'\nimport { chat } from '../im/index'\n</script>\n",
  'im/index.ts': "export { chat } from './chat'\n",
  'im/chat.ts': "import { http } from '../core/http'\nexport const chat = 1\n",
  'kit/BaseDialog.vue': "<script setup lang=\"ts\">\nimport { storage } from '@/core/storage'\n</script>\n",
  'core/http.ts': "import { storage } from './storage'\nimport DOMPurify from 'dompurify'\nexport const http = storage\n",
  'core/storage.ts': "export const storage = 1\n",
}

describe('the layering check', () => {
  it('passes a tree that keeps the rules, with type-only imports going both ways', () => {
    expect(checkImports(tree(SOUND))).toEqual([])
  })

  it.each([
    ['core imports an area', { 'core/http.ts': "import { login } from '@/auth/authRepository'\n" }, 'core/http.ts imports auth/authRepository.ts: ui/core imports nothing outside ui/core'],
    ['core imports an area by a relative path', { 'core/storage.ts': "import { chat } from '../im/chat'\n" }, 'core/storage.ts imports im/chat.ts: ui/core imports nothing outside ui/core'],
    ['core imports an area lazily', { 'core/storage.ts': "export const load = () => import('@/im/chat')\n" }, 'core/storage.ts imports im/chat.ts: ui/core imports nothing outside ui/core'],
    ['core imports only a type of an area', { 'core/storage.ts': "import type { Chat } from '@/im/chat'\n" }, 'core/storage.ts imports im/chat.ts: ui/core imports nothing outside ui/core'],
    ['core imports the app', { 'core/storage.ts': "import AppRoot from '@/app/AppRoot.vue'\n" }, 'core/storage.ts imports app/AppRoot.vue: ui/core imports nothing outside ui/core'],
    ['an area imports the app', { 'im/chat.ts': "import AppRoot from '@/app/AppRoot.vue'\n" }, 'im/chat.ts imports app/AppRoot.vue: only the page entry imports ui/app'],
    ['the app imports the entry', { 'app/AppRoot.vue': "<script setup lang=\"ts\">\nimport { x } from '../main'\n</script>\n" }, 'app/AppRoot.vue imports main.ts: nothing imports the page entry'],
    ['an area imports an area above it', { 'auth/authRepository.ts': "import { ChatPane } from '@/chat'\n" }, 'auth/authRepository.ts imports chat/index.ts: auth sits below chat and imports nothing above it'],
    ['an area imports only a type of an area above it', { 'auth/authRepository.ts': "import type { Pane } from '@/chat/index'\n" }, 'auth/authRepository.ts imports chat/index.ts: auth sits below chat and imports nothing above it'],
    ['im imports an area', { 'im/chat.ts': "import { login } from '../auth'\n" }, 'im/chat.ts imports auth/index.ts: im sits below auth and imports nothing above it'],
    ['the kit imports an area', { 'kit/BaseDialog.vue': "<script setup lang=\"ts\">\nimport { LoginView } from '@/auth'\n</script>\n" }, 'kit/BaseDialog.vue imports auth/index.ts: kit sits below auth and imports nothing above it'],
    ['an area reaches past the public face of another', { 'chat/ChatPane.vue': "<script setup lang=\"ts\">\nimport { login } from '@/auth/authRepository'\n</script>\n" }, 'chat/ChatPane.vue imports auth/authRepository.ts: auth is reached from outside only through auth/index.ts'],
    ['an area reaches past the public face of im', { 'auth/authRepository.ts': "import type { Chat } from '../im/chat'\n" }, 'auth/authRepository.ts imports im/chat.ts: im is reached from outside only through im/index.ts'],
    ['the app reaches past the public face of an area', { 'app/AppRoot.vue': "<script setup lang=\"ts\">\nimport LoginView from '@/auth/views/LoginView.vue'\n</script>\n" }, 'app/AppRoot.vue imports auth/views/LoginView.vue: auth is reached from outside only through auth/index.ts'],
    ['a folder has no place in the order', { 'chat/ChatPane.vue': "<script setup lang=\"ts\">\nimport { gadget } from '@/gadgets/gadget'\n</script>\n", 'gadgets/gadget.ts': 'export const gadget = 1\n' }, 'chat/ChatPane.vue imports gadgets/gadget.ts: ui/gadgets has no place in the declared order of layers'],
    ['two areas import each other', { 'auth/authRepository.ts': "import { ChatPane } from '@/chat'\nexport const login = 1\n" }, 'areas reach each other through imports that run: auth, chat'],
  ])('fails when %s', (_case, change, problem) => {
    expect(checkImports(tree({ ...SOUND, ...change }))).toContain(problem)
  })

  it('fails on a cycle of runtime imports and names its files in order', () => {
    const root = tree({
      ...SOUND,
      'auth/authRepository.ts': "import { view } from './views/view'\nexport const login = view\n",
      'auth/views/view.ts': "export { login } from '../authRepository'\nexport const view = 1\n",
    })
    expect(checkImports(root)).toEqual(['import cycle: auth/authRepository.ts -> auth/views/view.ts -> auth/authRepository.ts'])
  })

  it('finds a cycle inside core that runs through a component', () => {
    const root = tree({
      ...SOUND,
      'core/storage.ts': "import Toast from './components/Toast.vue'\nexport const storage = 1\n",
      'core/components/Toast.vue': "<script setup lang=\"ts\">\nimport { http } from '../http'\n</script>\n",
    })
    expect(checkImports(root)).toEqual(['import cycle: core/components/Toast.vue -> core/http.ts -> core/storage.ts -> core/components/Toast.vue'])
  })
})

describe('the baseline of known violations', () => {
  const UPWARD = 'auth/extra.ts imports chat/index.ts: auth sits below chat and imports nothing above it'
  const KNOT = 'areas reach each other through imports that run: auth, chat'

  function run(files: Record<string, string>, baseline: string[], shrink = false): { code: number; lines: string[]; baseline: string[] } {
    const root = tree({ ...SOUND, ...files })
    const path = join(root, 'baseline.txt')
    writeFileSync(path, baseline.map((line) => `${line}\n`).join(''))
    const lines: string[] = []
    const code = runCheck(root, path, shrink, (line) => lines.push(line))
    return { code, lines, baseline: readBaseline(path) }
  }

  const upward = { 'auth/extra.ts': "import { ChatPane } from '@/chat'\nexport const extra = ChatPane\n" }

  it('passes known violations and prints their counts by rule and pair of layers', () => {
    const { code, lines } = run(upward, [UPWARD, KNOT])
    expect(code).toBe(0)
    expect(lines[0]).toMatch(/^layering: 2 known violations \(.*baseline\.txt\): 1 area cycle, 1 upward; by rule and pair of layers:$/)
    expect(lines).toContain('   1  upward auth -> chat')
    expect(lines.at(-1)).toMatch(/^layering: no new violations/)
  })

  it('fails on a violation the baseline does not list, and names it', () => {
    const { code, lines } = run(upward, [UPWARD])
    expect(code).toBe(1)
    expect(lines).toContain(`NEW ${KNOT}`)
    expect(lines.at(-1)).toMatch(/^layering: 1 new violation in /)
  })

  it('keeps a cycle known while its areas lie inside a known one', () => {
    expect(compareWithBaseline([KNOT], ['areas reach each other through imports that run: auth, chat, me']).fresh).toEqual([])
    expect(compareWithBaseline(['areas reach each other through imports that run: auth, wallet'], [KNOT]).fresh).toHaveLength(1)
  })

  it('drops the entries that no longer occur only when asked to', () => {
    expect(run({}, [UPWARD]).baseline).toEqual([UPWARD])
    const shrunk = run({}, [UPWARD], true)
    expect(shrunk.code).toBe(0)
    expect(shrunk.lines).toContain('layering: 1 baseline entry no longer occurs; removed them')
    expect(shrunk.baseline).toEqual([])
  })
})

describe('the interface as it is', () => {
  // Parsing every file of ui/ takes a few seconds on a busy machine.
  it('adds no violation to the known ones', { timeout: 60_000 }, () => {
    const known = readBaseline(join(import.meta.dirname, 'baseline.txt'))
    expect(compareWithBaseline(checkImports(join(import.meta.dirname, '../../ui')), known).fresh).toEqual([])
  })
})
