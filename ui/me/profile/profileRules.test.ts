import { describe, expect, it } from 'vitest'
import { addTag, capCodePoints, completeness, readBirthday, readSex, readTags, rewardLine, sexCode, validateProfile, type ProfileForm } from './profileRules'
import { profileUpdateBody } from './profileUpdateRepository'
import { readDefaultAvatars } from './defaultAvatarRepository'

const form = (extra: Partial<ProfileForm> = {}): ProfileForm => ({ nickname: '小明', province: '', city: '', address: '', bio: '', tags: [], ...extra })

describe('the sex reader', () => {
  it.each([
    [{ sex: '0' }, 1],
    [{ sex: '1' }, 2],
    [{ sex: '2' }, 0],
    [{ sex: 'male' }, 1],
    [{ sex: 'FEMALE' }, 2],
    [{ sex: 'x', gender: '1' }, 0],
    [{ gender: '1' }, 1],
    [{ gender: '2' }, 2],
    [{ gender: 'Female' }, 2],
    [{ gender: 'male' }, 1],
    [{ gender: 'other' }, 0],
    [{}, 0],
  ])('reads %j as %i', (record, expected) => {
    expect(readSex(record)).toBe(expected)
  })

  it.each([
    [1, '0'],
    [2, '1'],
    [0, '2'],
  ] as const)('writes %i as %s', (sex, code) => {
    expect(sexCode(sex)).toBe(code)
  })
})

describe('the birthday reader', () => {
  const local = (ms: number) => {
    const d = new Date(ms)
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`
  }
  it.each([
    ['', null],
    ['0', null],
    [0, null],
    ['1999-12-31', '1999-12-31'],
    ['1999-12-31 08:00:00', '1999-12-31'],
    ['1999-12-31T08:00:00Z', '1999-12-31'],
    ['19991231', '1999-12-31'],
    ['1999/12/31', null],
    ['1999-12-31x', null],
    ['birthday', null],
  ])('reads %j as %j', (raw, expected) => {
    expect(readBirthday(raw)).toBe(expected)
  })

  it('reads 10 digits as seconds and 13 as milliseconds, in local time', () => {
    expect(readBirthday('1262304000')).toBe(local(1262304000000))
    expect(readBirthday(1262304000000)).toBe(local(1262304000000))
    expect(readBirthday('126230400')).toBeNull()
  })
})

describe('the tag reader', () => {
  it.each([
    ['a comma-separated text of five', { profile_tags: '甲,乙，丙,丁,戊' }, ['甲', '乙', '丙', '丁']],
    ['a JSON list text', { profileTags: '["甲","乙","丙","丁","戊"]' }, ['甲', '乙', '丙', '丁']],
    ['a list with repeats and faulty tags', { tags: [' 甲 ', '甲', '七个字的标签呀', '', 3, '乙'] }, ['甲', '乙']],
    ['nothing', {}, []],
  ])('reads %s', (_name, record, expected) => {
    expect(readTags(record)).toEqual(expected)
  })

  it.each([
    [['a', 'b', 'c', 'd'], 'e', ['a', 'b', 'c', 'd'], '最多添加 4 个标签'],
    [[], '甲,乙', [], '标签不能包含逗号或换行'],
    [[], '七个字的标签呀', [], '单个标签不能超过 6 个字'],
    [['a'], ' a ', ['a'], null],
    [['a'], '  ', ['a'], null],
    [[], '🐯🐯🐯🐯🐯🐯', ['🐯🐯🐯🐯🐯🐯'], null],
  ])('adding to %j the tag %j', (tags, input, expected, warning) => {
    expect(addTag(tags, input)).toEqual({ tags: expected, warning })
  })
})

describe('the profile validator', () => {
  it.each([
    ['an empty nickname first', form({ nickname: '  ', province: 'x'.repeat(51) }), '昵称不能为空'],
    ['31 emoji', form({ nickname: '🐯'.repeat(31) }), '昵称不能超过 30 个字'],
    ['the province before the city', form({ province: 'x'.repeat(51), city: 'x'.repeat(51) }), '省份不能超过 50 个字'],
    ['the city', form({ city: 'x'.repeat(51) }), '城市不能超过 50 个字'],
    ['the address', form({ address: 'x'.repeat(201) }), '详细地址不能超过 200 个字'],
    ['the bio', form({ bio: 'x'.repeat(501) }), '个人简介不能超过 500 个字'],
    ['a tag with a line break', form({ tags: ['a\nb'] }), '标签不能包含逗号或换行'],
    ['a long tag', form({ tags: ['1234567'] }), '单个标签不能超过 6 个字'],
    ['30 emoji', form({ nickname: '🐯'.repeat(30), bio: '  ' + 'x'.repeat(500) + '  ' }), null],
  ])('%s', (_name, input, expected) => {
    expect(validateProfile(input)).toBe(expected)
  })

  it('caps typing in code points, never splitting an emoji', () => {
    expect(capCodePoints('🐯'.repeat(31), 30)).toBe('🐯'.repeat(30))
    expect(capCodePoints('abc', 30)).toBe('abc')
  })
})

describe('the completeness card', () => {
  it('lists what is missing in order and the reward line', () => {
    const card = completeness({ nickname: '', avatar: '', sex: 0, birthday: null })
    expect(card).toEqual({ missing: ['昵称', '头像', '性别', '生日'], count: 0 })
    expect(completeness({ nickname: 'a', avatar: 'u', sex: 1, birthday: '2000-01-01' }).count).toBe(4)
    expect(rewardLine({ amount: 20, earned: true }, false)).toBe('已获得 +20 成长值')
    expect(rewardLine({ amount: 20, earned: false }, true)).toBe('保存后自动发放 +20 成长值')
    expect(rewardLine({ amount: 20, earned: false }, false)).toBe('补齐后可得 +20 成长值（一次性）')
    expect(rewardLine({ amount: 20, earned: null }, false)).toBe('完善资料可得 +20 成长值（一次性）')
    expect(rewardLine(null, true)).toBe('')
  })
})

describe('the profile update body', () => {
  it('sends only the present fields', () => {
    expect(profileUpdateBody({ nickname: '小明', sex: '2', province: null, avatarOssId: '  ', profileCardCoverOssId: ' 77 ' })).toEqual({ nickname: '小明', sex: '2', profileCardCover: '77' })
    expect(profileUpdateBody({ birthday: null })).toEqual({ birthday: null })
    expect(profileUpdateBody({ avatarOssId: 'https://x.test/a.png', profileTags: [] })).toEqual({ avatar: 'https://x.test/a.png', profileTags: [] })
  })
})

describe('the default avatars', () => {
  it('keeps http(s) addresses only, sorted, without the ones that would run or resolve elsewhere', () => {
    const list = readDefaultAvatars([
      { id: 1, url: 'https://a.test/3.png', ossId: '30', sort: 3 },
      { id: 2, url: 'javascript:alert(1)', sort: 0 },
      { id: 3, url: 'data:image/png;base64,AAAA', sort: 0 },
      { id: 4, url: '/relative.png', sort: 0 },
      { id: 5, url: 'http://a.test/1.png', sort: '1' },
      { id: 6, url: 'https://a.test/0.png' },
      'junk',
    ])
    expect(list.map((item) => item.id)).toEqual(['6', '5', '1'])
    expect(list[0].ossId).toBeUndefined()
    expect(readDefaultAvatars({})).toEqual([])
  })
})
