// The user's own chat profile, other users' profiles and online status with its subscriptions.

import type { UserProfile, UserStatus } from '../records'
import type { ImHost } from './host'
import type { MyChatProfile, MyProfileUpdate } from './types'

export class ProfileOps {
  /** Set once the service plan turns out to lack online status: every status call is a no-op then. */
  userStatusCapabilityUnsupported = false

  constructor(private readonly host: ImHost) {}

  async getMyProfile(): Promise<MyChatProfile | null> {
    void this.host
    return null
  }
  async getMyProfileBasic(): Promise<{ userId: string; nick: string; avatar: string } | null> {
    return null
  }
  async updateMyProfile(update: MyProfileUpdate): Promise<void> {
    void update
  }
  async getUserProfiles(userIDs: string[]): Promise<UserProfile[]> {
    void userIDs
    return []
  }
  async getUserStatus(userIDs: string[]): Promise<Map<string, UserStatus>> {
    void userIDs
    return new Map()
  }
  async subscribeUserStatus(userIDs: string[]): Promise<void> {
    void userIDs
  }
  async unsubscribeUserStatus(userIDs: string[]): Promise<void> {
    void userIDs
  }
  async unsubscribeAllUserStatus(): Promise<void> {}
}
