// Prints the closing line every suite of `make test` ends with: "e2e: N passed, N failed". A run that
// found no journey, or failed outside any journey (the build, a worker's stand-in), counts as a failure.
import type { FullResult, Reporter, Suite } from '@playwright/test/reporter'

export default class SummaryReporter implements Reporter {
  private root: Suite | undefined

  onBegin(_config: unknown, suite: Suite): void {
    this.root = suite
  }

  onEnd(result: FullResult): void {
    const tests = this.root?.allTests() ?? []
    let passed = 0
    let failed = 0
    for (const test of tests) {
      const outcome = test.outcome()
      if (outcome === 'expected' || outcome === 'flaky') passed += 1
      else if (outcome === 'unexpected') failed += 1
    }
    if (result.status !== 'passed' && failed === 0) failed = 1
    if (tests.length === 0 && failed === 0) failed = 1
    process.stdout.write(`e2e: ${passed} passed, ${failed} failed\n`)
  }

  printsToStdio(): boolean {
    return false
  }
}
