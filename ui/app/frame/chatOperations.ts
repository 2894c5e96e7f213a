// Puts the IM service's operations behind the home frame's chat-call port: the own chat profile and
// its update, user statuses and their subscriptions, the joined groups and the release of object
// URLs. The conversation list's rebuild, start-up and status candidates come with the chat views.
import { imService, hasTrackedObjectUrls, releaseUnreferencedObjectUrls } from '@/im'
import { connectHomeChat, type UserStatus } from '@/core/homeChat'

export function connectHomeChatOperations(): void {
  connectHomeChat({
    isLoggedIn: () => imService.isLoggedIn,
    getMyProfile: async () => {
      const own = await imService.getMyProfile()
      if (!own) return null
      return {
        userID: own.userId,
        nick: own.nick,
        avatar: own.avatar,
        gender: own.gender,
        selfSignature: own.signature,
        birthday: own.birthday,
        location: own.location,
      }
    },
    updateMyProfile: (update) => imService.updateMyProfile(update),
    getUserStatus: async (ids) => {
      const statuses = await imService.getUserStatus(ids)
      return [...statuses.values()].map((s): UserStatus => ({ userId: s.userID, statusType: s.statusType, devices: s.onlineDevices }))
    },
    subscribeUserStatus: (ids) => imService.subscribeUserStatus(ids),
    unsubscribeUserStatus: (ids) => (ids === null ? imService.unsubscribeAllUserStatus() : imService.unsubscribeUserStatus(ids)),
    getGroupList: () => imService.getGroupList(),
    hasTrackedObjectUrls: () => hasTrackedObjectUrls(),
    releaseUnreferencedObjectUrls: (inUse) => {
      releaseUnreferencedObjectUrls(inUse)
    },
  })
}
