import { describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

const call = t.call

async function tokenOf(index: number): Promise<string> {
  const accounts = await t.control<{ id: string }[]>('accounts')
  return (await t.control<{ access_token: string }>('issue-session', { userId: accounts[index].id })).access_token
}

describe('the chat-writing endpoints of the stand-in', () => {
  it('sends the forbidden words once per version', async () => {
    const token = await tokenOf(0)
    const first = (await call('GET', '/app/im/forbiddenWords', token)).data as { version: string; changed: boolean; words: string[] }
    expect(first.changed).toBe(true)
    expect(first.words).toContain('vx')
    const again = (await call('GET', `/app/im/forbiddenWords?version=${first.version}`, token)).data as { changed: boolean; words: string[] }
    expect(again).toMatchObject({ changed: false, words: [] })
  })

  it('answers duplicated on the second favourite of a message, and refuses bad ones', async () => {
    const token = await tokenOf(0)
    const record = { conversationId: 'c2c_x', msgKey: 'k1', elemType: 1, summary: 'hi' }
    expect((await call('POST', '/app/favorite', token, record)).data).toEqual({ id: '1', duplicated: false })
    expect((await call('POST', '/app/favorite', token, record)).data).toEqual({ id: '1', duplicated: true })
    expect((await call('POST', '/app/favorite', token, { ...record, msgKey: '' })).code).toBe(400)
  })

  it('adds a sticker to the favourites and refuses a bad id', async () => {
    const token = await tokenOf(0)
    expect((await call('POST', '/app/emoji/favorite/a1', token)).code).toBe(200)
    expect((await call('POST', '/app/emoji/favorite/%3Cb%3E', token)).code).toBe(400)
  })

  it('accepts and ends a waiting consultation only for its staff account', async () => {
    const staff = await tokenOf(0)
    const other = await tokenOf(1)
    const accounts = await t.control<{ id: string; phone: string; imUserId: string }[]>('accounts')
    const quote = await t.control<{ id: string }>('order-quote-consult', { staff: accounts[0].phone, buyer: accounts[1].phone })
    const found = (await call('GET', `/app/order-quotes/consult?peer=${accounts[1].imUserId}`, staff)).data as { id: string; csAcceptedTime: string | null }
    expect(found).toMatchObject({ id: quote.id, csAcceptedTime: null, status: 'REQUESTED' })
    expect((await call('POST', `/app/order-quotes/${quote.id}/accept`, other)).code).toBe(400)
    expect(((await call('POST', `/app/order-quotes/${quote.id}/accept`, staff)).data as { csAcceptedTime: string }).csAcceptedTime).toBeTruthy()
    expect(((await call('POST', `/app/order-quotes/${quote.id}/cancel`, staff, { reason: '' })).data as { status: string }).status).toBe('CANCELLED')
    expect((await call('GET', `/app/order-quotes/consult?peer=${accounts[1].imUserId}`, staff)).data).toBeNull()
    const areas = await t.control<string[]>('reset')
    expect(areas).toEqual(expect.arrayContaining(['im', 'favorites', 'emoji', 'groups', 'orderQuotes']))
  })

  it('answers no registry record for an unknown group', async () => {
    const token = await tokenOf(0)
    expect((await call('GET', '/app/group/resolveByImGroupId?imGroupId=nope', token)).data).toBeNull()
    expect((await call('POST', '/app/group/dissolve', token, { imGroupId: 'nope' })).code).toBe(404)
  })
})
