// @vitest-environment node
// The check `make bench` ends with: a run fails on a failed benchmark, a figure that is not a number and
// a required figure that never printed, and passes a complete run whatever its numbers.
import { describe, expect, it } from 'vitest'
import { checkBenchOutput, targetReport } from './bench-support/verify.ts'

const REQUIRED = ['wallet_chunk_gzip_kb', 'orders_list_500_rows_ms']

describe('bench output check', () => {
  it.each([
    ['a complete run', ['bench: tools/bench-wallet.ts', 'BENCH wallet_chunk_gzip_kb 36.8 KB', 'BENCH orders_list_500_rows_ms 900.0 ms'], []],
    ['a NaN value', ['BENCH wallet_chunk_gzip_kb 36.8 KB', 'BENCH orders_list_500_rows_ms NaN ms'], ['orders_list_500_rows_ms is not a number ("NaN")']],
    ['an infinite value', ['BENCH wallet_chunk_gzip_kb Infinity KB', 'BENCH orders_list_500_rows_ms 1 ms'], ['wallet_chunk_gzip_kb is not a number ("Infinity")']],
    ['a value left out', ['BENCH wallet_chunk_gzip_kb', 'BENCH orders_list_500_rows_ms 1 ms'], ['wallet_chunk_gzip_kb is not a number ("")']],
    ['a figure never printed', ['BENCH orders_list_500_rows_ms 1 ms'], ['wallet_chunk_gzip_kb was not printed']],
    [
      'a benchmark that failed',
      ['BENCH wallet_chunk_gzip_kb 1 KB', 'BENCH orders_list_500_rows_ms 1 ms', 'bench: tools/bench-chat.ts failed'],
      ['tools/bench-chat.ts failed'],
    ],
  ])('%s', (_label, lines, problems) => {
    expect(checkBenchOutput(lines, REQUIRED).problems).toEqual(problems)
  })

  it('reports a figure over its target without failing the run', () => {
    const { values, problems } = checkBenchOutput(['BENCH ui_entry_gzip_kb 423.0 KB', 'BENCH startup_ratio 0.70 ratio'], ['ui_entry_gzip_kb'])
    expect(problems).toEqual([])
    expect(targetReport(values)).toEqual([
      'bench: ui_entry_gzip_kb 423 (target < 200) OVER TARGET',
      'bench: startup_ratio 0.7 (target <= 0.7) met',
    ])
  })
})
