import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { afterEach, describe, expect, it } from 'vitest'
import { checkImports } from './checkImports'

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

// A tree that keeps every rule: the entry imports the app, the app the areas, the areas core.
const SOUND: Record<string, string> = {
  'main.ts': "import App from './App.vue'\nimport { http } from './core/http'\n",
  'App.vue': "<script setup lang=\"ts\">\nimport AppRoot from '@/app/AppRoot.vue'\n</script>\n<template><AppRoot /></template>\n",
  'app/AppRoot.vue': "<script setup lang=\"ts\">\nimport LoginView from '@/auth/views/LoginView.vue'\nimport { chat } from '@/im/chat'\n</script>\n",
  'auth/views/LoginView.vue': "<script setup lang=\"ts\">\nimport { login } from '../authRepository'\nimport { chat } from '@/im/chat'\n</script>\n",
  'auth/authRepository.ts': "import { http } from '@/core/http'\nimport type { Chat } from '@/im/chat'\nexport const login = () => http\n",
  'im/chat.ts': "import { http } from '../core/http'\nimport type { Login } from '@/auth/authRepository'\nexport const chat = 1\n",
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
  ])('fails when %s', (_case, change, problem) => {
    expect(checkImports(tree({ ...SOUND, ...change }))).toContain(problem)
  })

  it('fails on a cycle of runtime imports and names its files in order', () => {
    const root = tree({
      ...SOUND,
      'auth/authRepository.ts': "import { chat } from '@/im/chat'\nexport const login = chat\n",
      'im/chat.ts': "export { login } from '@/auth/authRepository'\nexport const chat = 1\n",
    })
    expect(checkImports(root)).toEqual(['import cycle: auth/authRepository.ts -> im/chat.ts -> auth/authRepository.ts'])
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

describe('the interface as it is', () => {
  // Parsing every file of ui/ takes a few seconds on a busy machine.
  it('keeps the rules', { timeout: 60_000 }, () => {
    expect(checkImports(join(import.meta.dirname, '../../ui'))).toEqual([])
  })
})
