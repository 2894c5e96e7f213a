import { describe, expect, it } from 'vitest'
import { applyChatProfile, readBirthday, readGender, readProfileSummary, readProfileSummaryFromText } from './profileSummary'

describe('profile readers', () => {
  it.each([
    ['19990102', '1999-01-02'],
    ['1999-01-02', '1999-01-02'],
    ['1999-01-02 08:00:00', '1999-01-02'],
    ['1999-01-02T08:00:00Z', '1999-01-02'],
    ['1999-01-02x', '1999-01-02x'],
    ['一月二日', '一月二日'],
  ])('birthday %s → %s', (raw, shown) => {
    expect(readBirthday(raw)).toBe(shown)
  })

  it.each([
    ['男', '男'],
    ['male', '男'],
    ['1', '男'],
    ['Gender_Type_Male', '男'],
    ['女', '女'],
    ['FEMALE', '女'],
    ['2', '女'],
    ['Gender_Type_Female', '女'],
    ['unknown', '未知'],
    ['', '未知'],
    [1, '男'],
    [2, '女'],
    [0, '未知'],
  ])('gender %s → %s', (raw, shown) => {
    expect(readGender(raw)).toBe(shown)
  })

  it('reads each field from the first non-empty key and `sex` counting from 0', () => {
    const summary = readProfileSummary({ nickname: '', username: 'u1', avatar_url: 'https://a/b.png', pretty_id: '888', sex: '1', city: '杭州', birthDay: '20000101', bio: 'hi', bgUrl: 'https://c' })
    expect(summary).toEqual({ name: 'u1', avatar: 'https://a/b.png', username: 'u1', prettyId: '888', gender: '女', location: '杭州', birthday: '2000-01-01', signature: 'hi', cover: 'https://c' })
  })

  it('missing or broken records give the defaults', () => {
    expect(readProfileSummaryFromText('not json')).toMatchObject({ name: 'Orvane用户', gender: '未知', location: '未知', birthday: '未知' })
    expect(readProfileSummary(null).name).toBe('Orvane用户')
  })

  it('the chat profile overrides where it has values', () => {
    const summary = readProfileSummary({ name: 'A', gender: '男', location: '北京' })
    expect(applyChatProfile(summary, { nick: 'B', gender: 'Gender_Type_Female', location: '' })).toMatchObject({ name: 'B', gender: '女', location: '北京' })
  })
})
