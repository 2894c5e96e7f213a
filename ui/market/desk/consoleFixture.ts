// A provider's console as the server sends it, for the tests of the desk and its sections.
export const providerConsoleRaw = (patch: Record<string, unknown> = {}) => ({
  profile: { providerNo: 'P1', status: 'ACTIVE', version: 3, skillText: '打野' },
  shop: { status: 'PUBLISHED', announcement: '旧公告', tags: ['技术流'], tagColors: ['#7C3AED'], coverAssetId: 'neon', version: 2 },
  authorizations: [{ id: '5001', gameId: '101', gameName: '星陨战场', serviceType: 'COMPANION', status: 'ACTIVE' }],
  contracts: [{ contractNo: 'C1', status: 'ACTIVE', effective: true }],
  contract: { contractNo: 'C1', status: 'ACTIVE', effective: true },
  ...patch,
})
