// Browser journeys (e2e/**/*.journey.ts) on Playwright's test runner, in Debian's Chromium.
//
// globalSetup builds the interface once (with the test-only pages of e2e/pages/) and serves it on
// loopback; every worker starts a stand-in of its own (e2e/fixtures.ts), so journeys in different
// workers never share platform state. `make test-e2e` runs them all; `npx playwright test <filter>`
// runs some. A failed journey keeps its trace and a screenshot under build/e2e/results/.
import { availableParallelism } from 'node:os'
import { defineConfig } from '@playwright/test'
import { JOURNEY_CHROMIUM_FLAGS } from './e2e/support/chromiumFlags'

// One worker per core (a journey spends much of its time waiting on its page), but at least two, so that
// a journey sharing state across workers would show.
const workers = Number(process.env.ORVANE_E2E_WORKERS) || Math.max(2, availableParallelism())

export default defineConfig({
  testDir: 'e2e',
  testMatch: '**/*.journey.ts',
  outputDir: 'build/e2e/results',
  globalSetup: './e2e/support/globalSetup.ts',
  fullyParallel: true,
  forbidOnly: true,
  retries: 0,
  workers,
  // Generous limits: the machine that runs the journeys also builds, and a passing journey never waits them out.
  timeout: 180_000,
  expect: { timeout: 20_000 },
  reporter: [['list'], ['./e2e/support/summaryReporter.ts']],
  use: {
    browserName: 'chromium',
    headless: true,
    viewport: { width: 1280, height: 800 },
    launchOptions: {
      executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium',
      args: JOURNEY_CHROMIUM_FLAGS,
    },
    // A failed journey keeps its trace: every action with where it clicked and what it waited on, the
    // network and the console, beside the failure's screenshot and the page's accessibility snapshot.
    // The screencast and the DOM snapshot before and after every action are left out: they cost the
    // browsers a fifth and a fourteenth of their processor time, which a two-core machine cannot spare.
    trace: { mode: 'retain-on-failure', screenshots: false, snapshots: false, sources: true },
    screenshot: 'only-on-failure',
    actionTimeout: 30_000,
    navigationTimeout: 30_000,
  },
})
