// @vitest-environment node
// Star show, message favourites and badges against the stand-in: the clip round, favourites that carry
// only what the server supplied, favourite pages and counts, and badge applications, cancels and wearing.
import { beforeEach, describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'
import { storage, StorageKeys } from '../ui/core/storage'
import { favoriteRepository } from '../ui/community/favoriteRepository'
import { messageFavoriteRepository } from '../ui/chat/messageFavoriteRepository'
import { favoriteRevision, shortVideoRepository } from '../ui/community/starshow/shortVideoRepository'
import { badgeRepository, readBadgeList } from '../ui/community/badges/badgeRepository'

const lab = useStandinForTests()
const DEMO1 = '1790000000000000001'
const DEMO2 = '1790000000000000002'

async function signIn(userId: string): Promise<void> {
  await lab.storeSession(userId)
  storage.set(StorageKeys.activeUserId, userId)
}

async function failure(run: () => Promise<unknown>): Promise<Error> {
  try {
    await run()
  } catch (error) {
    return error as Error
  }
  throw new Error('expected a failure')
}

beforeEach(async () => {
  await lab.control('reset')
})

describe('star show', () => {
  it('walks the round: integer ids favourite, the others cannot, and the filler never reaches the server', async () => {
    await signIn(DEMO1)
    const items = []
    for (let index = 0; index < 3; index++) items.push(await shortVideoRepository.fetchNext(index))
    expect(items.map((item) => item.resourceId)).toEqual(['9101', null, '9103'])
    expect(items[2].author).toBe('元气晴晴')
    const revision = favoriteRevision.value
    await shortVideoRepository.favorite(items[1])
    expect(favoriteRevision.value).toBe(revision)
    await shortVideoRepository.favorite(items[2])
    await shortVideoRepository.favorite(items[0])
    expect(favoriteRevision.value).toBe(revision + 2)
    const bodies = await lab.control<Record<string, unknown>[]>('short-video-favorites', { userId: DEMO1 })
    expect(bodies).toEqual([
      { resourceId: '9101', title: '雾谷传说 夜景巡游，一起放松一下', author: '星河小鹿', likeCount: 12800, coverUrl: expect.stringContaining('starshow-1.jpg') },
      { resourceId: '9103', coverUrl: expect.stringContaining('starshow-3.jpg') },
    ])
    const page = await shortVideoRepository.favoritePage()
    expect(page.rows.map((row) => [row.resourceId, row.author])).toEqual([
      ['9101', '星河小鹿'],
      ['9103', ''],
    ])
    expect(await shortVideoRepository.favoriteCount()).toBe(2)
    await shortVideoRepository.unfavorite('9103')
    expect(await shortVideoRepository.favoriteCount()).toBe(1)
  })

  it('answers 暂无短视频资源 for an answer without a video', async () => {
    await signIn(DEMO1)
    await lab.control('fail-next', { path: '/app/short-video/page', httpStatus: 200, code: 200, msg: 'ok' })
    expect((await failure(() => shortVideoRepository.fetchNext(0))).message).toBe('暂无短视频资源')
  })
})

describe('message favourites', () => {
  it('pages by type, counts, deletes, and stores a location with its fields', async () => {
    await signIn(DEMO2)
    expect(await favoriteRepository.counts()).toEqual({ total: 8, text: 1, image: 2, video: 2, file: 1 })
    const images = await favoriteRepository.page({ elemType: 3 })
    expect(images.total).toBe(2)
    await favoriteRepository.delete(images.items[0].id)
    await favoriteRepository.delete('')
    expect((await favoriteRepository.counts()).image).toBe(1)
    const failed = (await favoriteRepository.page({ elemType: 5 })).items.find((item) => item.transferStatus === '2')
    expect(failed?.transferFailReason).toBe('源文件已过期')

    const added = await messageFavoriteRepository.add({ conversationId: 'C2Cx', msgKey: 'loc-1', elemType: 7, fromUserId: DEMO1, fromName: '演示用户一', fromAvatar: '', msgTime: 1_700_000_000, summary: '', locationDesc: '网咖', latitude: 30.1, longitude: 120.2 })
    expect(added.duplicated).toBe(false)
    expect((await messageFavoriteRepository.add({ conversationId: 'C2Cx', msgKey: 'loc-1', elemType: 7, fromUserId: DEMO1, fromName: '', fromAvatar: '', msgTime: 0, summary: '' })).duplicated).toBe(true)
    const stored = (await favoriteRepository.page({ pageSize: 1 })).items[0]
    expect(stored).toMatchObject({ msgKey: 'loc-1', locationDesc: '网咖', latitude: 30.1, longitude: 120.2 })
  })

  it.each([
    [{ pageNum: 0, pageSize: 2.5 }, { pageNum: '1', pageSize: '20' }],
    [{ pageNum: 2, pageSize: 3 }, { pageNum: '2', pageSize: '3' }],
  ])('sends page %j as whole numbers of at least 1', async (query, sent) => {
    await signIn(DEMO1)
    await lab.control('clear-requests')
    await favoriteRepository.page(query)
    const [request] = await lab.control<{ query: Record<string, string> }[]>('requests', { path: '/app/favorite/page' })
    expect(request.query).toEqual(sent)
  })
})

describe('badges', () => {
  it('applies once, cancels with the version and wears an owned badge', async () => {
    await signIn(DEMO2)
    let center = await badgeRepository.loadCenter()
    expect(center.items.map((badge) => badge.id)).toEqual(['301', '302', '304', '305', '306', '303'])
    expect(center.items.find((badge) => badge.id === '301')?.currentEvidenceOssIds).toEqual(['2064607111729684481'])
    await badgeRepository.apply({ badgeId: '305', gameId: '101', formData: { rankCode: 'S-STAR' }, evidenceOssIds: ['9'] })
    expect((await failure(() => badgeRepository.apply({ badgeId: '305', formData: {}, evidenceOssIds: [] }))).message).toBe('该勋章已有审核中的申请')
    center = await badgeRepository.loadCenter()
    const rank = center.items.find((badge) => badge.id === '305')!
    expect(rank.myStatus).toBe('PENDING')
    await badgeRepository.cancelApplication({ applicationId: rank.pendingApplicationId, version: rank.pendingApplicationVersion })
    expect((await badgeRepository.loadCenter()).items.find((badge) => badge.id === '305')?.pendingApplicationId).toBe('')
    await badgeRepository.wear({ userBadgeId: '3101', worn: true })
    expect((await badgeRepository.loadCenter()).items.find((badge) => badge.id === '302')?.worn).toBe(true)
  })

  it('gives a non-provider the reason on service badges', async () => {
    await signIn(DEMO1)
    const { items } = await badgeRepository.loadCenter()
    expect(items.every((badge) => !badge.requiresServiceType || badge.ineligibilityReason !== '')).toBe(true)
  })

  it.each([
    [{ code: 200, data: { rows: [{ id: '1' }] } }, null],
    [{ code: 200, data: { records: [{ id: '1' }] } }, null],
    [{ code: 200, data: 'x' }, '获取勋章目录失败：列表格式异常'],
    [{ code: 200, data: [1] }, '获取勋章目录失败：列表项格式异常'],
  ])('reads the list answer %j', (body, problem) => {
    if (problem) expect(() => readBadgeList(body, '获取勋章目录失败')).toThrow(problem)
    else expect(readBadgeList(body, '获取勋章目录失败')).toEqual([{ id: '1' }])
  })
})
