import { describe, expect, it } from 'vitest'
import { useConfirmAsk } from './useConfirmAsk'

const question = { title: '移除', message: '确定移除吗？', confirmText: '移除' }

describe('the frame confirmation', () => {
  it.each([
    ['confirmed', true],
    ['closed', false],
  ])('answers the open question when %s', async (_name, yes) => {
    const confirm = useConfirmAsk()
    const answer = confirm.ask(question)
    expect(confirm.question.value?.title).toBe('移除')
    confirm.answer(yes)
    await expect(answer).resolves.toBe(yes)
    expect(confirm.question.value).toBeNull()
  })

  it('a new question answers the open one no and takes its place', async () => {
    const confirm = useConfirmAsk()
    const first = confirm.ask(question)
    const second = confirm.ask({ ...question, title: '拉黑' })
    await expect(first).resolves.toBe(false)
    expect(confirm.question.value?.title).toBe('拉黑')
    confirm.answer(true)
    await expect(second).resolves.toBe(true)
  })
})
