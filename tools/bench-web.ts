// Benchmarks of the front-end core, printed as "BENCH <name> <value> <unit>":
//   rest_encrypted_call_ms  client-side cost of an encrypted 1 KB POST over a plain one (median of 200
//                           each against the stand-in; the stand-in's own decryption is not counted)
//   rest_encrypted_roundtrip_ms  the same difference end to end, stand-in work included (for reference)
//   ui_entry_gzip_kb        gzip size of what the first page load fetches: the entry chunk, the chunks it
//                           imports statically and their style sheets
//   contacts_chunk_gzip_kb  gzip size of what opening the contacts tab loads beyond the entry
//
//   npx tsx tools/bench-web.ts
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startStandin } from '../standin/app.ts'
import { baseUrlManager } from '../ui/core/baseUrl.ts'
import { http, setHttpTransport, type Transport } from '../ui/core/http.ts'
import { runtimeSecretConfig } from '../ui/core/runtimeConfig.ts'
import { storage, StorageKeys } from '../ui/core/storage.ts'
import { bench, entryGzipKb, lazyChunksGzipKb, median, viteBuild } from './bench-support/pages.ts'

const CALLS = 200

async function restBench(): Promise<void> {
  const standin = await startStandin({ port: 0, quiet: true })
  try {
    runtimeSecretConfig.useConfigForTests({ baseUrls: [standin.url], webClientId: 'bench', rsaPublicKeyBase64: standin.keys.publicKeyBase64 })
    baseUrlManager.resetForTests()
    const tokens = standin.state.issueSession(standin.state.users[0].id)
    storage.set(StorageKeys.accessToken, tokens.access_token)
    storage.set(StorageKeys.refreshToken, tokens.refresh_token)

    // Time spent on the wire and in the stand-in, so that it can be taken out of the client's share.
    let wireMs = 0
    const fetchTransport: Transport = async (request) => {
      const started = performance.now()
      const response = await fetch(request.url, { method: request.method, headers: request.headers, body: request.body })
      const bodyText = await response.text()
      const headers: Record<string, string> = {}
      response.headers.forEach((value, key) => (headers[key] = value))
      wireMs = performance.now() - started
      return { status: response.status, headers, bodyText }
    }
    setHttpTransport(fetchTransport)

    const body = { content: 'x'.repeat(1000), platform: 'bench' }
    const measure = async (encrypted: boolean) => {
      const client: number[] = []
      const total: number[] = []
      for (let i = 0; i < CALLS + 20; i += 1) {
        const started = performance.now()
        await http.post('/app/setting/feedback', body, encrypted ? { headers: { isEncrypt: 'true' } } : {})
        const elapsed = performance.now() - started
        if (i < 20) continue // warm-up: module loading, connection set-up
        total.push(elapsed)
        client.push(elapsed - wireMs)
      }
      return { client: median(client), total: median(total) }
    }
    const plain = await measure(false)
    const encrypted = await measure(true)
    bench('rest_encrypted_call_ms', encrypted.client - plain.client, 'ms', 3)
    bench('rest_encrypted_roundtrip_ms', encrypted.total - plain.total, 'ms', 3)
  } finally {
    setHttpTransport(null)
    await standin.close()
  }
}

function entryBench(): void {
  const out = mkdtempSync(join(tmpdir(), 'orvane-bench-web-'))
  try {
    viteBuild(out, { ORVANE_STANDIN_KEY_DIR: `${out}-keys` })
    bench('ui_entry_gzip_kb', entryGzipKb(out), 'KB')
    bench('contacts_chunk_gzip_kb', lazyChunksGzipKb(out, ['ui/contacts/views/ContactsView.vue']), 'KB')
  } finally {
    rmSync(out, { recursive: true, force: true })
    rmSync(`${out}-keys`, { recursive: true, force: true })
  }
}

await restBench()
entryBench()
