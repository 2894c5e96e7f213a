// @vitest-environment node
// The test controls and the chat world answer the desktop app, the configured browser builds and
// tools without an Origin, reached under a loopback name with the stand-in's port, by a JSON POST;
// nothing else.
import { request } from 'node:http'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import WebSocket from 'ws'
import { startStandin, type Standin } from './app'
import { defaultBrowserOrigins } from './guard'

const BROWSER = 'http://127.0.0.1:5555'
let standin: Standin

beforeAll(async () => {
  standin = await startStandin({ port: 0, quiet: true, browserOrigins: [BROWSER] })
})
afterAll(async () => {
  await standin.close()
})

/** A request to a control with the given method and headers (a JSON POST unless told); answers the status. */
function sendControl(path: string, headers: Record<string, string>, method = 'POST'): Promise<number> {
  return new Promise((resolve, reject) => {
    const req = request(
      { host: '127.0.0.1', port: standin.port, method, path, headers: { 'content-type': 'application/json', ...headers } },
      (response) => {
        response.resume()
        response.on('end', () => resolve(response.statusCode ?? 0))
      },
    )
    req.on('error', reject)
    req.end(method === 'GET' || method === 'HEAD' ? undefined : '{}')
  })
}

const postControl = (path: string, headers: Record<string, string>) => sendControl(path, headers)

/** Opens the chat world with the given headers; answers "open" or the refusal. */
function openChat(headers: Record<string, string>): Promise<string> {
  return new Promise((resolve) => {
    const socket = new WebSocket(`ws://127.0.0.1:${standin.port}/chat-world`, { headers })
    socket.on('open', () => {
      socket.close()
      resolve('open')
    })
    socket.on('unexpected-response', (_req, response) => resolve(`refused ${response.statusCode}`))
    socket.on('error', (error) => resolve(`error ${error.message}`))
  })
}

const host = () => `127.0.0.1:${standin.port}`

describe('who may drive the stand-in', () => {
  it.each([
    ['no Origin (a test tool)', {}, 200],
    ['the desktop app', { origin: 'app://localhost' }, 200],
    ['the configured browser build', { origin: BROWSER }, 200],
    ['a page elsewhere', { origin: 'https://evil.example' }, 403],
    ['another loopback page', { origin: 'http://127.0.0.1:9999' }, 403],
    ['an opaque origin', { origin: 'null' }, 403],
  ])('the control API answers %s: %i', async (_name, origin, status) => {
    expect(await postControl('/__control/clear-requests', { host: host(), ...origin })).toBe(status)
  })

  it.each([
    ['a rebound host name', 'evil.example'],
    ['loopback on another port', '127.0.0.1:1'],
    ['no port', 'localhost'],
  ])('the control API refuses %s', async (_name, hostHeader) => {
    expect(await postControl('/__control/clear-requests', { host: hostHeader })).toBe(403)
    expect(await postControl('/__control/chat/calls', { host: hostHeader })).toBe(403)
  })

  // What a foreign page can send without a preflight: a GET (image, link), a form post, a text post.
  it.each([
    ['a GET', 'GET', {}],
    ['a HEAD', 'HEAD', {}],
    ['a form post', 'POST', { 'content-type': 'application/x-www-form-urlencoded' }],
    ['a multipart form post', 'POST', { 'content-type': 'multipart/form-data; boundary=x' }],
    ['a text post', 'POST', { 'content-type': 'text/plain' }],
    ['a post without a type', 'POST', { 'content-type': '' }],
  ])('a control refuses %s, even without an Origin', async (_name, method, headers) => {
    for (const path of ['/__control/reset', '/__control/chat/calls']) {
      const status = await sendControl(path, { host: host(), ...headers }, method)
      expect([405, 415], `${method} ${path}`).toContain(status)
    }
  })

  it('a control takes a JSON post whose type names a charset', async () => {
    expect(await postControl('/__control/clear-requests', { host: host(), 'content-type': 'application/json; charset=utf-8' })).toBe(200)
  })

  it('the chat world\'s own controls check the same', async () => {
    expect(await postControl('/__control/chat/calls', { host: host(), origin: 'https://evil.example' })).toBe(403)
    expect(await postControl('/__control/chat/calls', { host: `localhost:${standin.port}`, origin: 'app://localhost' })).toBe(200)
  })

  it.each([
    ['the desktop app', { origin: 'app://localhost' }, 'open'],
    ['the configured browser build', { origin: BROWSER }, 'open'],
    ['no Origin', {}, 'open'],
    ['a page elsewhere', { origin: 'https://evil.example' }, 'refused 403'],
    ['a rebound host name', { host: 'evil.example', origin: BROWSER }, 'refused 403'],
  ])('the chat world opens for %s: %s', async (_name, headers, outcome) => {
    expect(await openChat(headers)).toBe(outcome)
  })

  it('the browser origins default to the served web build\'s', () => {
    expect(defaultBrowserOrigins({ WEB_PORT: '6000' })).toEqual(['http://127.0.0.1:6000', 'http://localhost:6000'])
    expect(defaultBrowserOrigins({})).toEqual(['http://127.0.0.1:5173', 'http://localhost:5173'])
    expect(defaultBrowserOrigins({ STANDIN_BROWSER_ORIGINS: 'http://127.0.0.1:1 http://[::1]:2' })).toEqual(['http://127.0.0.1:1', 'http://[::1]:2'])
  })
})
