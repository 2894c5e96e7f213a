import { describe, expect, it } from 'vitest'
import { AVATAR_FALLBACK_TEXT, avatarLetter, avatarPicture } from './avatar'

describe('the avatar picture', () => {
  it.each([
    ['a web address', 'https://cdn.example/a.png', 'https://cdn.example/a.png'],
    ['a plain web address with blanks around it', '  http://cdn.example/a.png ', 'http://cdn.example/a.png'],
    ['an upper-case scheme', 'HTTPS://cdn.example/a.png', 'HTTPS://cdn.example/a.png'],
    ['an inline image', 'data:image/svg+xml;base64,PHN2Zz4=', 'data:image/svg+xml;base64,PHN2Zz4='],
    ['an object URL of this page', 'blob:http://127.0.0.1/1f2e', 'blob:http://127.0.0.1/1f2e'],
    ['a path of this origin', '/standin-files/42/me.png', '/standin-files/42/me.png'],
  ])('is shown for %s', (_kind, value, expected) => {
    expect(avatarPicture(value)).toBe(expected)
  })

  it.each([
    ['an empty address', ''],
    ['blanks', '   '],
    ['a bare file name', 'avatar.png'],
    ['a protocol-relative address', '//cdn.example/a.png'],
    ['inline text that is no image', 'data:text/html,<b>x</b>'],
    ['a script address', 'javascript:alert(1)'],
    ['no text at all', null],
    ['a number', 42],
  ])('gives way to the letter for %s', (_kind, value) => {
    expect(avatarPicture(value)).toBe('')
  })
})

describe('the avatar letter', () => {
  it.each([
    ['a Chinese name', '演示用户一', '演'],
    ['a Latin name, upper-cased', 'bob', 'B'],
    ['a name with blanks before it', '  alice', 'A'],
    ['a name that starts with an emoji, kept whole', '😀 happy', '😀'],
    ['a name that starts with a digit', '42号', '4'],
  ])('is the first character of %s', (_kind, name, expected) => {
    expect(avatarLetter(name)).toBe(expected)
  })

  it.each([
    ['an empty name', ''],
    ['a blank name', '  '],
    ['no name', undefined],
  ])('falls back to one mark for %s', (_kind, name) => {
    expect(avatarLetter(name)).toBe(AVATAR_FALLBACK_TEXT)
    expect(avatarLetter(name, '神')).toBe('神')
  })
})
