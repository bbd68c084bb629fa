// MAIN group, files: the module's own file system, one open handle per file.
#include <algorithm>

#include "command_entry.h"

namespace dspsim {

namespace {

// Keeps a small file system in the module's memory. Contents live in `files` under their name,
// while `open_files` maps a handle to a name, an access mode and a read offset, so contents
// outlast the handle. A file is opened for reading or for writing, never both, and a name that is
// open can be neither opened again nor deleted.
bool IsOpen(const Module& m, const std::string& name) {
  return std::any_of(m.open_files.begin(), m.open_files.end(),
                     [&](const auto& entry) { return entry.second.name == name; });
}

uint32_t Open(CommandContext& ctx, const tOCTVC1_MAIN_MSG_FILE_OPEN_CMD& cmd,
              tOCTVC1_MAIN_MSG_FILE_OPEN_RSP& rsp) {
  Module& m = ctx.module;
  std::string name = TextOf(cmd.szFileName, sizeof cmd.szFileName);
  if (name.empty()) return cOCTVC1_MAIN_RC_FILE_NOT_FOUND;
  if (cmd.ulAccessMode != cOCTVC1_MAIN_FILE_ACCESS_MODE_READ &&
      cmd.ulAccessMode != cOCTVC1_MAIN_FILE_ACCESS_MODE_WRITE)
    return cOCTVC1_MAIN_RC_FILE_INVALID_ACCESS_RIGHTS;
  // Checked before the write branch below clears the contents, so a refused open cannot empty a
  // file someone is reading.
  if (IsOpen(m, name)) return cOCTVC1_MAIN_RC_FILE_ALREADY_OPENED;
  if (cmd.ulAccessMode == cOCTVC1_MAIN_FILE_ACCESS_MODE_READ && m.files.count(name) == 0)
    return cOCTVC1_MAIN_RC_FILE_NOT_FOUND;
  // Opening for write creates a missing file and empties an existing one.
  if (cmd.ulAccessMode == cOCTVC1_MAIN_FILE_ACCESS_MODE_WRITE) m.files[name].clear();
  uint32_t handle = m.next_file_handle++;
  m.open_files[handle] = OpenFile{name, cmd.ulAccessMode, 0};
  rsp.hFile = handle;
  return 0;
}

uint32_t Read(CommandContext& ctx, const tOCTVC1_MAIN_MSG_FILE_READ_CMD& cmd,
              tOCTVC1_MAIN_MSG_FILE_READ_RSP& rsp) {
  Module& m = ctx.module;
  auto it = m.open_files.find(cmd.hFile);
  if (it == m.open_files.end()) return cOCTVC1_MAIN_RC_FILE_NOT_OPEN;
  OpenFile& f = it->second;
  if (f.mode != cOCTVC1_MAIN_FILE_ACCESS_MODE_READ) return cOCTVC1_MAIN_RC_FILE_INVALID_ACCESS_RIGHTS;
  const std::vector<uint8_t>& data = m.files[f.name];
  size_t want = std::min<size_t>(cmd.ulMaxNumBytesToRead, sizeof rsp.abyData);
  // At the end of the file n is 0 and the read still succeeds, which is how a reader learns it is
  // done. With 130 bytes, offset 100 and want 64, this read gives 30 bytes and the next gives 0.
  size_t n = f.offset < data.size() ? std::min(want, data.size() - f.offset) : 0;
  std::copy_n(data.begin() + static_cast<long>(f.offset), n, rsp.abyData);
  f.offset += n;
  rsp.ulNumBytesRead = static_cast<uint32_t>(n);
  return 0;
}

uint32_t Write(CommandContext& ctx, const tOCTVC1_MAIN_MSG_FILE_WRITE_CMD& cmd,
               tOCTVC1_MAIN_MSG_FILE_WRITE_RSP& rsp) {
  Module& m = ctx.module;
  auto it = m.open_files.find(cmd.hFile);
  if (it == m.open_files.end()) return cOCTVC1_MAIN_RC_FILE_NOT_OPEN;
  if (it->second.mode != cOCTVC1_MAIN_FILE_ACCESS_MODE_WRITE)
    return cOCTVC1_MAIN_RC_FILE_INVALID_ACCESS_RIGHTS;
  // The count comes from the command, so it is held to the size of the data field before it serves
  // as a copy length. An empty write is refused too.
  if (cmd.ulNumBytesToWrite == 0 || cmd.ulNumBytesToWrite > sizeof cmd.abyData)
    return cOCTVC1_GENERIC_RC_ENTRY_INVALID;
  std::vector<uint8_t>& data = m.files[it->second.name];
  // Writes append; as open emptied the file, successive writes build it up in order.
  data.insert(data.end(), cmd.abyData, cmd.abyData + cmd.ulNumBytesToWrite);
  rsp.ulNumBytesWritten = cmd.ulNumBytesToWrite;
  return 0;
}

uint32_t Close(CommandContext& ctx, const tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD& cmd,
               tOCTVC1_MAIN_MSG_FILE_CLOSE_RSP&) {
  // A handle that was never opened gets the same code as one closed before.
  return ctx.module.open_files.erase(cmd.hFile) == 1 ? 0 : cOCTVC1_MAIN_RC_FILE_ALREADY_CLOSED;
}

uint32_t Delete(CommandContext& ctx, const tOCTVC1_MAIN_MSG_FILE_DELETE_CMD& cmd,
                tOCTVC1_MAIN_MSG_FILE_DELETE_RSP& rsp) {
  Module& m = ctx.module;
  std::string name = TextOf(cmd.szFileName, sizeof cmd.szFileName);
  if (m.files.count(name) == 0) return cOCTVC1_MAIN_RC_FILE_NOT_FOUND;
  // An open handle finds its contents by name, so the entry must stay until the handle is closed.
  if (IsOpen(m, name)) return cOCTVC1_MAIN_RC_FILE_ALREADY_OPENED;
  m.files.erase(name);
  SetText(rsp.szFileName, sizeof rsp.szFileName, name);
  return 0;
}

}  // namespace

std::vector<CommandEntry> FileCommands() {
  return {
      Bind<tOCTVC1_MAIN_MSG_FILE_OPEN_CMD, Open>(),     Bind<tOCTVC1_MAIN_MSG_FILE_READ_CMD, Read>(),
      Bind<tOCTVC1_MAIN_MSG_FILE_WRITE_CMD, Write>(),   Bind<tOCTVC1_MAIN_MSG_FILE_CLOSE_CMD, Close>(),
      Bind<tOCTVC1_MAIN_MSG_FILE_DELETE_CMD, Delete>(),
  };
}

}  // namespace dspsim
