#pragma once
// Puts planned failures in front of another file system, such as the real one.

#include "save/file_system.hpp"
#include "support/failure_plan.hpp"

namespace kocka::testing {

class FailingFileSystem final : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& inner) : inner_(inner) {}

  void Fail(FileCall call, int nth, int error) { plan_.Fail(call, nth, error); }

  int Examine(const std::string& name, Target& target) override {
    target = Target{};
    return Pass(FileCall::Examine, [&] { return inner_.Examine(name, target); });
  }
  int OpenForReading(const std::string& name, Handle& handle) override {
    return Pass(FileCall::OpenForReading, [&] { return inner_.OpenForReading(name, handle); });
  }
  int Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) override {
    count = 0;
    return Pass(FileCall::Read, [&] { return inner_.Read(handle, buffer, count); });
  }
  int CreateTemporary(const std::string& like_name, std::string& name, Handle& handle) override {
    return Pass(FileCall::CreateTemporary,
                [&] { return inner_.CreateTemporary(like_name, name, handle); });
  }
  int SetMode(Handle handle, unsigned mode) override {
    return Pass(FileCall::SetMode, [&] { return inner_.SetMode(handle, mode); });
  }
  int Write(Handle handle, std::span<const unsigned char> bytes, std::size_t& count) override {
    count = 0;
    return Pass(FileCall::Write, [&] { return inner_.Write(handle, bytes, count); });
  }
  int Sync(Handle handle) override {
    return Pass(FileCall::Sync, [&] { return inner_.Sync(handle); });
  }
  // A planned failure still closes the handle, as a failed close does on Linux.
  int Close(Handle handle) override {
    const int closed = inner_.Close(handle);
    const int planned = plan_.Count(FileCall::Close);
    return planned != 0 ? planned : closed;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Pass(FileCall::Rename, [&] { return inner_.Rename(from, to); });
  }
  int Remove(const std::string& name) override {
    return Pass(FileCall::Remove, [&] { return inner_.Remove(name); });
  }

 private:
  template <typename Call>
  int Pass(FileCall call, Call&& pass_on) {
    const int planned = plan_.Count(call);
    return planned != 0 ? planned : pass_on();
  }

  FileSystem& inner_;
  FailurePlan plan_;
};

}  // namespace kocka::testing
