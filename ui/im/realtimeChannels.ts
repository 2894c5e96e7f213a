// The realtime channels held by the interface: audio-video chat-room groups joined while at least one
// holder needs them, left when the last lets go, and joined again when the SDK is ready after a
// reconnect.

import { asRecord } from './fields'
import { notifyRealtimeReconnected } from './realtime'
import { sdkMethod } from './sdk'
import type { ImSession } from './session'

/** The SDK's answer when the user is already a member of the group. */
const ALREADY_MEMBER_CODE = 10013

export class RealtimeChannels {
  private readonly holds = new Map<string, number>()
  /** Every channel ever held: their traffic is taken out of received batches even after leaving. */
  readonly everHeld = new Set<string>()

  constructor(private readonly session: ImSession) {}

  async join(groupId: string): Promise<boolean> {
    const id = String(groupId ?? '').trim()
    if (!id) return false
    const holds = (this.holds.get(id) ?? 0) + 1
    this.holds.set(id, holds)
    this.everHeld.add(id)
    if (holds > 1) return true
    const joined = await this.joinGroup(id)
    if (!joined) {
      const left = (this.holds.get(id) ?? 1) - 1
      if (left > 0) this.holds.set(id, left)
      else this.holds.delete(id)
    }
    return joined
  }

  private async joinGroup(id: string): Promise<boolean> {
    const { tim } = this.session
    const join = sdkMethod(tim, 'joinGroup')
    if (!this.session.isInitialized || !tim || !this.session.isReady || !join) return false
    try {
      await join({ groupID: id, type: this.session.sdkType('GRP_AVCHATROOM', 'AVChatRoom') })
      return true
    } catch (error) {
      return Number(asRecord(error).code) === ALREADY_MEMBER_CODE
    }
  }

  async leave(groupId: string): Promise<void> {
    const id = String(groupId ?? '').trim()
    const holds = this.holds.get(id)
    if (!id || !holds) return
    if (holds > 1) {
      this.holds.set(id, holds - 1)
      return
    }
    this.holds.delete(id)
    try {
      await sdkMethod(this.session.tim, 'quitGroup')?.(id)
    } catch {
      // Leaving a channel the service already dropped is fine.
    }
  }

  async rejoin(): Promise<void> {
    const ids = [...this.holds.keys()]
    await Promise.allSettled(ids.map((id) => this.joinGroup(id)))
    notifyRealtimeReconnected()
  }

  held(): string[] {
    return [...this.holds.keys()]
  }
}
