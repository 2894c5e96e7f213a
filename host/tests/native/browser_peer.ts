// The other side of a native chat run: a Chromium page running the same web build as the desktop
// binary, signed in as the second demo account, with its conversation with the first account open.
// Serves <web dir> on <port> (loopback), prints "peer ready" once the conversation shows, then
// "peer received <text>" when a message with <text> arrives in it; exits 1 with "peer: ..." on failure.
// The web build names the platform of its build (the payload in <build payload file>); the page gets
// the run's own instead (<run payload file>, and the chat world at <chat world url>), as the desktop does.
//
//   npx tsx host/tests/native/browser_peer.ts <web dir> <port> <text> <build payload file> <run payload file> <chat world url>
import { createReadStream, existsSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { createServer } from 'node:http'
import { extname, join, normalize, resolve } from 'node:path'
import { chromium } from '@playwright/test'

const [webArg, portArg, text, buildPayloadArg, runPayloadArg, chatWorldUrl] = process.argv.slice(2)
if (!webArg || !portArg || !text || !buildPayloadArg || !runPayloadArg || !chatWorldUrl) {
  process.stderr.write('usage: browser_peer.ts <web dir> <port> <text> <build payload file> <run payload file> <chat world url>\n')
  process.exit(2)
}
const webDir = resolve(webArg)
const buildPayload = readFileSync(buildPayloadArg, 'utf8').trim()
const runPayload = readFileSync(runPayloadArg, 'utf8').trim()
// The scripts that carry the build's payload, served with the run's in its place.
const rewritten = new Map<string, string>()
const assets = join(webDir, 'assets')
for (const name of existsSync(assets) ? readdirSync(assets) : []) {
  const file = join(assets, name)
  if (!name.endsWith('.js')) continue
  const source = readFileSync(file, 'utf8')
  if (buildPayload && source.includes(buildPayload)) rewritten.set(file, source.split(buildPayload).join(runPayload))
}
const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webp': 'image/webp',
  '.mp3': 'audio/mpeg',
  '.woff2': 'font/woff2',
}

// Files of the build only; anything else (or a path leaving the folder) is the app's page.
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://peer').pathname))
  let file = join(webDir, path)
  if (!file.startsWith(webDir) || !existsSync(file) || statSync(file).isDirectory()) file = join(webDir, 'index.html')
  response.setHeader('content-type', TYPES[extname(file)] ?? 'application/octet-stream')
  const source = rewritten.get(file)
  if (source !== undefined) response.end(source)
  else createReadStream(file).pipe(response)
})

function fail(message: string): never {
  process.stdout.write(`peer: ${message}\n`)
  process.exit(1)
}

if (rewritten.size === 0) fail(`no script of ${webDir} carries the payload of ${buildPayloadArg}`)
const timer = setTimeout(() => fail('timed out'), 100_000)
await new Promise<void>((done) => server.listen(Number(portArg), '127.0.0.1', done))
const browser = await chromium.launch({ executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium' })
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } })
  await page.addInitScript((url) => {
    const scope = globalThis as { __ORVANE_CHAT_WORLD_URL__?: string }
    scope.__ORVANE_CHAT_WORLD_URL__ = url
    localStorage.setItem('privacy_consent_v1', 'granted')
    localStorage.setItem('protocol_agreed', '1')
  }, chatWorldUrl)
  await page.goto(`http://127.0.0.1:${portArg}/`)
  await page.locator('.login-tabs [data-mode="password"]').click({ timeout: 30_000 })
  await page.locator('input[name="account"]').fill('13800000002')
  await page.locator('input[name="password"]').fill('orvane-demo')
  const agreement = page.locator('input[name="agreement"]')
  if ((await agreement.count()) > 0 && !(await agreement.isChecked())) await agreement.check()
  await page.locator('.login-submit').click()
  await page.getByTestId('home-user-name').waitFor({ timeout: 30_000 })
  await page.locator('.side-nav [data-tab="chats"]').click()
  await page.locator('.conv-row[data-conversation-id="C2C1790000000000000001"]').first().click({ timeout: 30_000 })
  await page.getByTestId('composer-editor').waitFor()
  process.stdout.write('peer ready\n')
  await page.getByTestId('message-viewport').getByText(text, { exact: true }).first().waitFor({ timeout: 60_000 })
  process.stdout.write(`peer received ${text}\n`)
} catch (error) {
  fail(String(error).split('\n')[0])
} finally {
  clearTimeout(timer)
  await browser.close()
  server.close()
}
