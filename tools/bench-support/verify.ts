// The check `make bench` ends with. Reads the run's output on stdin, passes it through unchanged and
// then fails (exit 1, naming each) when
//   - a benchmark reported that it failed ("bench: <what> failed");
//   - a figure's value is not a finite number ("NaN", "Infinity", empty);
//   - a figure the project keeps a target for was not printed at all.
// It closes with each targeted figure beside its target; a figure over its target is reported, not failed:
// numbers move with the machine, a missing or meaningless one never should.
//
//   tools/bench.sh 2>&1 | npx tsx tools/bench-support/verify.ts
import { createInterface } from 'node:readline'
import { pathToFileURL } from 'node:url'

/** Figures with a target: the name, the bound and whether the value must stay under (`<`) or at most (`<=`). */
export const TARGETS: readonly (readonly [string, '<' | '<=', number])[] = [
  ['ui_entry_gzip_kb', '<', 200],
  ['startup_ratio', '<=', 0.7],
  ['bridge_roundtrip_us', '<', 400],
  ['idle_cpu_ms_30s', '<', 50],
  ['idle_uss_ratio', '<', 0.65],
  ['wallet_chunk_gzip_kb', '<', 40],
  ['orders_list_500_rows_ms', '<', 250],
  ['chat_scroll_long_frames_pct', '<', 1],
  ['chat_scroll_frame_p95_over_blank_ms_webkitgtk', '<', 3],
  ['view_idle_cpu_pct_signin', '<', 1],
  ['view_idle_cpu_pct_landing', '<', 1],
  ['view_idle_cpu_pct_chats', '<', 1],
  ['view_idle_cpu_pct_contacts', '<', 1],
  ['view_idle_cpu_pct_community', '<', 1],
  ['view_idle_cpu_pct_me', '<', 1],
  ['view_idle_cpu_pct_settings', '<', 1],
  ['view_idle_cpu_pct_hidden', '<', 0.2],
]

/** Figures printed only to read beside a targeted one; they must be there and be numbers all the same. */
export const COMPANIONS = ['startup_ms', 'startup_chromium_ms', 'idle_uss_mb', 'idle_uss_chromium_mb', 'idle_pss_ratio', 'chat_scroll_frame_p95_ms_webkitgtk', 'chat_scroll_blank_frame_p95_ms_webkitgtk']

const FIGURE = /^BENCH (\S+)(?: (\S*))?/
const FAILED = /^bench: (.+) failed$/

/** The figures and failures in a run's output, and what is wrong with them. */
export function checkBenchOutput(lines: readonly string[], required: readonly string[] = [...TARGETS.map(([name]) => name), ...COMPANIONS]): { values: Map<string, number>; problems: string[] } {
  const values = new Map<string, number>()
  const problems: string[] = []
  for (const line of lines) {
    const figure = FIGURE.exec(line)
    if (figure) {
      const [, name, text = ''] = figure
      const value = text.trim() === '' ? Number.NaN : Number(text)
      values.set(name, value)
      if (!Number.isFinite(value)) problems.push(`${name} is not a number (${JSON.stringify(text)})`)
      continue
    }
    const failed = FAILED.exec(line.trim())
    if (failed) problems.push(`${failed[1]} failed`)
  }
  for (const name of required) if (!values.has(name)) problems.push(`${name} was not printed`)
  return { values, problems }
}

/** One line per targeted figure: its value, its target and whether it meets it. */
export function targetReport(values: ReadonlyMap<string, number>): string[] {
  return TARGETS.filter(([name]) => Number.isFinite(values.get(name))).map(([name, op, bound]) => {
    const value = values.get(name) as number
    const met = op === '<' ? value < bound : value <= bound
    return `bench: ${name} ${value} (target ${op} ${bound}) ${met ? 'met' : 'OVER TARGET'}`
  })
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const lines: string[] = []
  for await (const line of createInterface({ input: process.stdin, crlfDelay: Infinity })) {
    console.log(line)
    lines.push(line)
  }
  const { values, problems } = checkBenchOutput(lines)
  for (const line of targetReport(values)) console.log(line)
  for (const problem of problems) console.error(`bench: FAILED: ${problem}`)
  process.exitCode = problems.length ? 1 : 0
}
