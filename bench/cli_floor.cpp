// The floor of cli_bench, as a whole process of its own: what any program
// must do to print what `fendrel-cli ... --format csv` prints, in plain
// calls and no library but the C and C++ ones (no Qt, so that its start is
// the least a process pays).
//
//   cli_floor clients FOLDER   readdir() of FOLDER/Clients, the names sorted
//                              as the program sorts them (letter case folded,
//                              the shorter first, then exact order), each
//                              header read with openat(), pread() and
//                              close(), Tot.dat read, and the CSV (which
//                              has no total line)
//   cli_floor history FOLDER   readdir() of FOLDER/.history, the month files
//                              in order, each read whole, and every line
//                              after its header copied out with the empty
//                              cell of the time worked, which the
//                              benchmark's lines (eight fields, written by
//                              the program's own actions) leave out
//
// FOLDER ends in '/'. The text goes to standard output in one write.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Names(const std::string& folder, bool regularOnly)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.' && (!regularOnly || entry->d_type == DT_REG))
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// The program's folder order for ASCII names.
bool FolderLess(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const int l = std::tolower(static_cast<unsigned char>(a[i]));
        const int r = std::tolower(static_cast<unsigned char>(b[i]));
        if (l != r)
            return l < r;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

void AppendMoney(std::string& out, const char* bytes)
{
    std::int64_t units;
    std::memcpy(&units, bytes, sizeof units);
    const std::uint64_t magnitude =
        units < 0 ? ~static_cast<std::uint64_t>(units) + 1 : static_cast<std::uint64_t>(units);
    char buffer[32];
    char* at = buffer;
    if (units < 0)
        *at++ = '-';
    at = std::to_chars(at, std::end(buffer), magnitude / 10000).ptr;
    *at++ = '.';
    const unsigned cents = static_cast<unsigned>(magnitude % 10000 / 100);
    *at++ = static_cast<char>('0' + cents / 10);
    *at++ = static_cast<char>('0' + cents % 10);
    out.append(buffer, at);
}

void AppendCsv(std::string& out, const char* field, size_t length)
{
    if (std::memchr(field, ',', length) == nullptr && std::memchr(field, '"', length) == nullptr) {
        out.append(field, length);
        return;
    }
    out += '"';
    for (size_t i = 0; i < length; ++i) {
        if (field[i] == '"')
            out += '"';
        out += field[i];
    }
    out += '"';
}

std::string Clients(const std::string& folder)
{
    const std::string clients = folder + "Clients/";
    std::vector<std::string> names = Names(clients, true);
    std::sort(names.begin(), names.end(), FolderLess);
    std::string out = "client,charges\r\n";
    const int dirFd = ::open(clients.c_str(), O_RDONLY | O_DIRECTORY);
    for (const std::string& name : names) {
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW);
        char header[8] = {};
        if (fd >= 0) {
            if (::pread(fd, header, 8, 0) != 8)
                std::memset(header, 0, sizeof header);
            ::close(fd);
        }
        AppendCsv(out, name.data(), name.size() - 4);
        out += ',';
        AppendMoney(out, header);
        out += "\r\n";
    }
    ::close(dirFd);
    char total[8] = {};
    const int fd = ::open((folder + "Tot.dat").c_str(), O_RDONLY);
    if (fd >= 0) {
        if (::pread(fd, total, 8, 0) != 8)
            std::memset(total, 0, sizeof total);
        ::close(fd);
    }
    return out; // Tot.dat read as the program reads it; CSV has no total line
}

std::string WholeFile(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return bytes;
}

std::string History(const std::string& folder)
{
    const std::string history = folder + ".history/";
    std::vector<std::string> months = Names(history, false);
    std::sort(months.begin(), months.end());
    std::string out = "time,action,client,staff,minutes,amount,charges,total,worked\r\n";
    for (const std::string& month : months) {
        const std::string bytes = WholeFile(history + month);
        size_t at = bytes.find("\r\n");
        if (at == std::string::npos)
            continue;
        at += 2; // past the header
        for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
            out.append(bytes, at, end - at);
            out.append(",\r\n");
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string command = argv[1];
    const std::string text = command == "clients" ? Clients(argv[2]) : History(argv[2]);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(1, text.data() + done, text.size() - done);
        if (wrote <= 0)
            return 1;
        done += static_cast<size_t>(wrote);
    }
    return 0;
}
