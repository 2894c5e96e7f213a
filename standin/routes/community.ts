// The community area's endpoints. The platform announcements have their own file (announcements.ts).
import type { StandinApi } from '../api'

export function register(_api: StandinApi): void {}
