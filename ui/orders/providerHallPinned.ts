// Whether the order hall has its own entry in the side rail. Read once from storage; the hall's pin
// button changes it.
import { ref } from 'vue'
import { storage, StorageKeys } from '@/core/storage'

export const providerHallPinned = ref(storage.get(StorageKeys.sidebarProviderHallPinned) === '1')

export function setProviderHallPinned(pinned: boolean): void {
  providerHallPinned.value = pinned
  storage.set(StorageKeys.sidebarProviderHallPinned, pinned ? '1' : '0')
}

/** Reads the stored value again (the home view does so when it mounts, after the storage cache is filled). */
export function reloadProviderHallPinned(): void {
  providerHallPinned.value = storage.get(StorageKeys.sidebarProviderHallPinned) === '1'
}
