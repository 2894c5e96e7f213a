/// <reference types="vitest/config" />
import { fileURLToPath, URL } from 'node:url'
import { defineConfig, type Plugin } from 'vite'
import vue from '@vitejs/plugin-vue'
import { runtimeConfigPlugin } from './tools/runtime-config/vitePlugin.ts'
import { interfaceTestsByEnvironment } from './tools/vitest/environments.ts'

// Browser journeys add their test-only pages (e2e/pages/) to the build; other builds never contain them.
const e2ePages = process.env.ORVANE_E2E_PAGES === '1'

// Builds for the local stand-in (browser journeys, `make run`) set ORVANE_CHAT_WORLD=1: the chat SDK
// module then is the chat world's WebSocket client. Other builds keep the real SDK; tests always get
// the in-memory chat world, so no test can create a real SDK instance.
const chatWorld = process.env.ORVANE_CHAT_WORLD === '1'
const chatWorldUrl = process.env.ORVANE_CHAT_WORLD_URL ?? `ws://127.0.0.1:${process.env.STANDIN_PORT ?? '18080'}/chat-world`
const standin = (path: string) => fileURLToPath(new URL(`./standin/chat/${path}`, import.meta.url))
// A layer's public face (ui/<layer>/index.ts) only names what the layer offers; taking one piece
// through it does not run the rest of the layer, so a chunk holds what it uses as it would with
// an import of the file itself.
const publicFaces: Plugin = {
  name: 'orvane-public-faces',
  transform: (code, id) => (/\/ui\/[^/]+\/index\.ts$/.test(id) ? { code, map: null, moduleSideEffects: false } : null),
}
const uiTests = process.env.VITEST ? interfaceTestsByEnvironment(fileURLToPath(new URL('.', import.meta.url))) : { node: [], dom: [], ownProcess: { node: [], dom: [] } }

export default defineConfig({
  root: '.',
  publicDir: 'assets',
  plugins: [vue(), runtimeConfigPlugin(), publicFaces],
  resolve: {
    alias: {
      '@': fileURLToPath(new URL('./ui', import.meta.url)),
      ...(chatWorld ? { '@tencentcloud/chat': standin('browserClient.ts'), 'tim-upload-plugin': standin('uploadPlugin.ts') } : {}),
    },
  },
  // The journey build lets a journey hand the page its own stand-in's payload (ui/core/runtimeConfig.ts).
  // A build for the stand-in (journeys, `make run`) is a development build: embedded pages may use http.
  define: { __ORVANE_JOURNEY_BUILD__: JSON.stringify(e2ePages), __ORVANE_DEVELOPMENT_BUILD__: JSON.stringify(chatWorld || e2ePages), ...(chatWorld ? { __CHAT_WORLD_URL__: JSON.stringify(chatWorldUrl) } : {}) },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 2000,
    ...(e2ePages ? { rollupOptions: { input: { index: 'index.html', coreDemo: 'e2e/pages/core-demo.html', imDemo: 'e2e/pages/im-demo.html', chatBench: 'e2e/pages/chat-bench.html', composerBench: 'e2e/pages/composer-bench.html', chipsDemo: 'e2e/pages/chips-demo.html', walletBench: 'e2e/pages/wallet-bench.html', emojiPanelBench: 'e2e/pages/emoji-panel-bench.html', deskBench: 'e2e/pages/desk-bench.html', ordersBench: 'e2e/pages/orders-bench.html', meBench: 'e2e/pages/me-bench.html' } } } : {}),
  },
  test: {
    restoreMocks: true,
    // The machine that runs the suites also builds; a passing test never waits these out. The stand-in
    // that some files start makes its RSA key pair first, which a loaded machine takes seconds over.
    testTimeout: 15_000,
    hookTimeout: 30_000,
    alias: { '@tencentcloud/chat': standin('memoryDefault.ts'), 'tim-upload-plugin': standin('uploadPlugin.ts') },
    // Test files run in worker threads, which start and load modules in about two thirds of the time a
    // process of their own takes; the few that change what a whole process shares get one anyway. Only
    // the interface tests that touch the page pay for a DOM (tools/vitest/environments.ts).
    pool: 'threads',
    projects: [
      { extends: true, test: { name: 'node', environment: 'node', include: ['standin/**/*.test.ts', 'tools/**/*.test.ts', ...uiTests.node] } },
      { extends: true, test: { name: 'dom', environment: 'happy-dom', include: uiTests.dom } },
      ...(['node', 'dom'] as const)
        .filter((kind) => uiTests.ownProcess[kind].length > 0)
        .map((kind) => ({ extends: true as const, test: { name: `${kind}-process`, environment: kind === 'dom' ? 'happy-dom' : 'node', pool: 'forks' as const, include: uiTests.ownProcess[kind] } })),
    ],
  },
})
