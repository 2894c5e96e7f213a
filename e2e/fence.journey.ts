// The journeys' network fence: a page reaches loopback and nothing else, even an address of this very
// machine that is not loopback and has a server listening on it.
import { createServer } from 'node:http'
import { networkInterfaces } from 'node:os'
import { expect, test } from './fixtures'

function ownOutsideAddress(): string | undefined {
  return Object.values(networkInterfaces())
    .flat()
    .find((entry) => entry !== undefined && entry.family === 'IPv4' && !entry.internal)?.address
}

test('fence: a page reaches loopback but not this machine at an outside address', async ({ page, webUrl }) => {
  const outside = ownOutsideAddress()
  test.skip(outside === undefined, 'this machine has no address outside loopback')
  const server = createServer((_request, response) => response.end('reached'))
  await new Promise<void>((done) => server.listen(0, '0.0.0.0', done))
  try {
    const address = server.address()
    const port = typeof address === 'object' && address !== null ? address.port : 0
    await page.goto(webUrl)
    const outcome = await page.evaluate(
      (urls) => Promise.all(urls.map((url) => fetch(url, { mode: 'no-cors' }).then(() => 'reached', () => 'refused'))),
      [`http://127.0.0.1:${port}/`, `http://${outside}:${port}/`],
    )
    expect(outcome).toEqual(['reached', 'refused'])
  } finally {
    server.close()
  }
})
