// Mute and volume of the star show, shared by every feed of the page: a user who muted it keeps it muted
// when the community pane is rebuilt.
import { reactive } from 'vue'

export const starShowSound = reactive({ muted: false, volume: 1 })

export function setStarShowVolume(volume: number): void {
  const v = Math.max(0, Math.min(1, Number.isFinite(volume) ? volume : 1))
  starShowSound.volume = v
  starShowSound.muted = v === 0
}

/** The sound button: unmutes (to full volume from 0) or mutes. */
export function toggleStarShowMute(): void {
  if (starShowSound.muted || starShowSound.volume === 0) {
    if (starShowSound.volume === 0) starShowSound.volume = 1
    starShowSound.muted = false
  } else {
    starShowSound.muted = true
  }
}

export function resetStarShowSoundForTests(): void {
  starShowSound.muted = false
  starShowSound.volume = 1
}
