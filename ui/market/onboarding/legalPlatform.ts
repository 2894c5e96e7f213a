// The platform an agreement page is asked for: the runtime's outside a browser, none inside one.
import { detectRuntimePlatform } from '@/core/platform'
import { isShellRuntime } from '@/core/shell'

export function runtimePlatformForServer(): string | undefined {
  return isShellRuntime() ? detectRuntimePlatform() : undefined
}
