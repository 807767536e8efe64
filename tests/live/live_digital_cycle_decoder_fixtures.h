// Helpers of the live decoder tests: a private temporary folder the decoder writes into.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace velmo::test
{

// A new empty folder made the process's temporary folder (TMPDIR) for the object's life, so a test can see
// every temporary file the code under test leaves behind.
class PrivateTemporaryFolder
{
  public:
    // Points TMPDIR somewhere else until it goes, then back.
    class Redirect
    {
      public:
        explicit Redirect(const std::filesystem::path& folder)
        {
            if (const char* old = std::getenv("TMPDIR"))
                previous_ = old;
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        ~Redirect()
        {
            if (previous_)
                ::setenv("TMPDIR", previous_->c_str(), 1);
            else
                ::unsetenv("TMPDIR");
        }
        Redirect(const Redirect&) = delete;
        Redirect& operator=(const Redirect&) = delete;

      private:
        std::optional<std::string> previous_;
    };

    PrivateTemporaryFolder() : path_(makeFolder()), redirect_(path_) {}
    ~PrivateTemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool isEmpty() const { return std::filesystem::is_empty(path_); }

  private:
    static std::filesystem::path makeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmo-live-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        return std::filesystem::canonical(pattern);
    }

    std::filesystem::path path_;
    Redirect redirect_;
};

} // namespace velmo::test
