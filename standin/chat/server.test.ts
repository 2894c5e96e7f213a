// @vitest-environment node
// The chat world as the stand-in serves it: uploads over http with the settable delay, the stored files,
// the controls, and the seed coming back with the stand-in's one reset.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startStandin, type Standin } from '../app'
import { DEMO1, DEMO2, GROUP_FREE, PEERS } from './seed'
import type { ChatWorld } from './world'

let standin: Standin
let world: ChatWorld

beforeAll(async () => {
  standin = await startStandin({ port: 0, quiet: true })
  world = standin.state.services.get('chatWorld') as ChatWorld
})

afterAll(async () => {
  await standin.close()
})

async function control<T = unknown>(path: string, body: Record<string, unknown> = {}): Promise<T> {
  const response = await fetch(`${standin.url}/__control/${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) })
  const answer = (await response.json()) as { ok: boolean; value: T; error?: unknown }
  if (!answer.ok) throw new Error(JSON.stringify(answer.error))
  return answer.value
}

describe('the served chat world', () => {
  it('stores an upload after the delay and serves its bytes under /standin-files/', async () => {
    await control('chat/upload-delay', { ms: 300 })
    const bytes = new Uint8Array([1, 2, 3, 250])
    const started = Date.now()
    const response = await fetch(`${standin.url}/chat-world/upload?name=${encodeURIComponent('截图 1.png')}&type=image%2Fpng`, { method: 'POST', body: bytes })
    const { url } = (await response.json()) as { url: string }
    expect(Date.now() - started).toBeGreaterThanOrEqual(250)
    expect(url.startsWith(`${standin.url}/standin-files/chat/`)).toBe(true)
    const file = await fetch(url)
    expect(file.headers.get('content-type')).toBe('image/png')
    expect([...new Uint8Array(await file.arrayBuffer())]).toEqual([...bytes])
    expect((await fetch(`${standin.url}/standin-files/chat/nope/x.png`)).status).toBe(404)
    await control('chat/upload-delay', { ms: 0 })
  })

  it('refuses an upload from a page of another origin', async () => {
    const response = await fetch(`${standin.url}/chat-world/upload?name=a`, { method: 'POST', body: 'x', headers: { origin: 'http://evil.example' } })
    expect(response.status).toBe(403)
  })

  it('serves the seed: avatars and pictures load from the stand-in', async () => {
    const [image] = world.messagesOf(DEMO1, `C2C${PEERS[0][0]}`).filter((m) => m.type === 'TIMImageElem')
    const url = String(((image.payload as { imageInfoArray: { url: string }[] }).imageInfoArray)[0].url)
    expect(url.startsWith(standin.url)).toBe(true)
    const picture = await fetch(url)
    expect(picture.headers.get('content-type')).toBe('image/png')
    expect([...new Uint8Array(await picture.arrayBuffer()).slice(1, 4)]).toEqual([80, 78, 71])
    const avatar = await fetch(String(world.users.get(DEMO2)?.avatar))
    expect(await avatar.text()).toContain('<svg')
  })

  it('drives the world through its controls and returns to the seed with the one reset', async () => {
    const seeded = world.conversationsOf(DEMO1).length
    const ids = await control<string[]>('chat/bulk-conversations', { userId: DEMO1, count: 400 })
    expect(ids).toHaveLength(400)
    expect(world.conversationsOf(DEMO1)).toHaveLength(seeded + 400)
    await control('chat/bulk-history', { userId: DEMO1, conversationID: `GROUP${GROUP_FREE}`, count: 50 })
    const messages = await control<{ ID: string; from: string }[]>('chat/messages', { userId: DEMO1, conversationID: `GROUP${GROUP_FREE}` })
    const last = messages.at(-1)
    expect(messages.length).toBeGreaterThan(50)
    await control('chat/peer-revoke', { messageID: last?.ID })
    expect(world.messagesOf(DEMO1, `GROUP${GROUP_FREE}`).at(-1)?.isRevoked).toBe(true)
    await control('chat/status-unsupported', { enabled: true })
    expect(world.statusUnsupported).toBe(true)

    const areas = await control<string[]>('reset')
    expect(areas).toContain('chat')
    expect(world.conversationsOf(DEMO1)).toHaveLength(seeded)
    expect(world.statusUnsupported).toBe(false)
    expect(world.messagesOf(DEMO1, `GROUP${GROUP_FREE}`).some((m) => m.isRevoked)).toBe(false)
  })
})
