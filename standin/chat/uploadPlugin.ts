// Stand-in for the upload plug-in module in builds that talk to the chat world.
export default class ChatWorldUploadPlugin {}
