#pragma once

// A fresh temporary folder that HOME and the XDG folders point at for the life of the object,
// removed again afterwards. The tests and the fuzz targets run inside one, so nothing they do
// reaches the real user folders.

#include <string>

namespace VondTest
{
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::string& path() const noexcept { return folder; }

private:
    std::string folder;
};
} // namespace VondTest
