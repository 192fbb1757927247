#include "platform/firebird/uFbIcuLookup.h"

#include <QFile>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TDlopen = void* (*)(const char*, int);

// What the linker can find, read once: the names its cache lists, and the library files of the
// folders it searches beside the cache. Unsure when the cache could not be read or a search
// folder names something that cannot be resolved here: then nothing is answered.
struct TKnownNames
{
    std::set<std::string> Names;
    std::vector<std::string> Folders;   // every folder searched; the first one answers misses
    bool Sure = false;
};

bool IsIcuName(const char* name)
{
    return name && std::strncmp(name, "libicu", 6) == 0 && !std::strchr(name, '/');
}

// The names of the linker's cache ("glibc-ld.so.cache1.1": a header of 48 bytes, then entries
// of 24 bytes whose key is the offset of the library's name from the start of the file).
bool ReadCacheNames(std::set<std::string>& names)
{
    const int fd = ::open("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        data.append(buf, size_t(n));
    }
    ::close(fd);
    static const char magic[] = "glibc-ld.so.cache1.1";
    const size_t start = data.find(magic);   // an old-format part may come first
    if (start == std::string::npos || data.size() < start + 48)
        return false;
    std::uint32_t count = 0;
    std::memcpy(&count, data.data() + start + 20, 4);
    if (data.size() < start + 48 + size_t(count) * 24)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t key = 0;
        std::memcpy(&key, data.data() + start + 48 + size_t(i) * 24 + 4, 4);
        const size_t at = start + key;   // offsets count from the new header
        if (at >= data.size())
            return false;
        const size_t end = data.find('\0', at);
        if (end == std::string::npos)
            return false;
        names.insert(data.substr(at, end - at));
    }
    return true;
}

void AddFolderFiles(const std::string& folder, TKnownNames& known)
{
    if (folder.empty())
        return;
    known.Folders.push_back(folder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> hwcaps;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, "libicu", 6) == 0)
            known.Names.insert(e->d_name);
        else if (std::strcmp(e->d_name, "glibc-hwcaps") == 0)
            hwcaps.push_back(folder + "/glibc-hwcaps");
    }
    ::closedir(dir);
    // The linker also tries the subfolders for the processor's capabilities.
    for (const std::string& h : hwcaps)
        if (DIR* sub = ::opendir(h.c_str())) {
            std::vector<std::string> levels;
            while (const dirent* e = ::readdir(sub))
                if (e->d_name[0] != '.')
                    levels.push_back(h + "/" + e->d_name);
            ::closedir(sub);
            for (const std::string& level : levels)
                AddFolderFiles(level, known);
        }
}

// A search path ("a:b", "$ORIGIN/../lib") into folders; false when it names something that
// cannot be resolved here ($LIB, $PLATFORM).
bool AddSearchPath(const char* path, const std::string& origin, TKnownNames& known)
{
    std::string item;
    for (const char* p = path;; ++p) {
        if (*p == ':' || *p == ';' || *p == '\0') {
            for (const char* token : {"$ORIGIN", "${ORIGIN}"}) {
                const size_t at = item.find(token);
                if (at != std::string::npos)
                    item.replace(at, std::strlen(token), origin);
            }
            if (item.find('$') != std::string::npos)
                return false;
            AddFolderFiles(item.empty() ? std::string(".") : item, known);
            item.clear();
            if (*p == '\0')
                return true;
        } else {
            item += *p;
        }
    }
}

// The string table of a loaded object: the linker has made its address absolute, except in the
// objects it did not relocate (the kernel's vDSO), where it is still relative to the load address.
const char* StringTable(const dl_phdr_info* info, const ElfW(Dyn)* d)
{
    ElfW(Addr) at = d->d_un.d_ptr;
    if (at < info->dlpi_addr)
        at += info->dlpi_addr;
    return reinterpret_cast<const char*>(at);
}

// The run paths of every object loaded, as the linker would search them for its callers.
int AddRunPaths(dl_phdr_info* info, size_t, void* data)
{
    auto& known = *static_cast<TKnownNames*>(data);
    const ElfW(Dyn)* dyn = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    if (!dyn)
        return 0;
    const char* strtab = nullptr;
    std::vector<ElfW(Xword)> paths;
    for (const ElfW(Dyn)* d = dyn; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_STRTAB)
            strtab = StringTable(info, d);
        else if (d->d_tag == DT_RPATH || d->d_tag == DT_RUNPATH)
            paths.push_back(d->d_un.d_val);
    }
    if (!strtab || paths.empty())
        return 0;
    std::string self = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "";
    if (self.empty()) {
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        self = n > 0 ? std::string(exe, size_t(n)) : std::string();
    }
    const size_t slash = self.rfind('/');
    const std::string origin = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    for (const ElfW(Xword) offset : paths)
        if (!AddSearchPath(strtab + offset, origin, known))
            known.Sure = false;
    return 0;
}

TKnownNames& IcuKnownNames()
{
    static TKnownNames known;
    static std::once_flag once;
    std::call_once(once, [] {
        known.Sure = ReadCacheNames(known.Names);
        if (!known.Sure)
            return;
        for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib", "/lib",
                                   "/usr/lib64", "/lib64"})
            AddFolderFiles(folder, known);
        if (const char* env = std::getenv("LD_LIBRARY_PATH"))
            if (!AddSearchPath(env, ".", known))
                known.Sure = false;
        dl_iterate_phdr(AddRunPaths, &known);
    });
    return known;
}

// Objects already loaded answer a name by their own name or their file's name, without a search.
struct TLoadedMatch
{
    const char* Name;
    bool Found = false;
};

int MatchLoaded(dl_phdr_info* info, size_t, void* data)
{
    auto& match = *static_cast<TLoadedMatch*>(data);
    if (info->dlpi_name && *info->dlpi_name) {
        const char* slash = std::strrchr(info->dlpi_name, '/');
        if (std::strcmp(slash ? slash + 1 : info->dlpi_name, match.Name) == 0)
            match.Found = true;
    }
    for (int i = 0; i < info->dlpi_phnum && !match.Found; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
            continue;
        const auto* dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        const char* strtab = nullptr;
        ElfW(Xword) soname = 0;
        bool hasSoname = false;
        for (const ElfW(Dyn)* d = dyn; d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_STRTAB)
                strtab = StringTable(info, d);
            else if (d->d_tag == DT_SONAME) {
                soname = d->d_un.d_val;
                hasSoname = true;
            }
        }
        if (strtab && hasSoname && std::strcmp(strtab + soname, match.Name) == 0)
            match.Found = true;
    }
    return match.Found ? 1 : 0;
}

bool InstalledName(const char* name)
{
    const TKnownNames& known = IcuKnownNames();
    if (!known.Sure || known.Folders.empty() || known.Names.count(name))
        return true;
    TLoadedMatch match{name};
    dl_iterate_phdr(MatchLoaded, &match);
    return match.Found;
}

std::atomic<int> gMisses{0};

}   // namespace

extern "C" {
// The linker's own dlopen, which every call ends in.
__attribute__((visibility("hidden"))) TDlopen DnFbIcuRealDlopen = nullptr;

// The name the linker is given for `file`: the name itself, or, for an ICU library that no
// folder holds, a path in a folder that does not hold it.
__attribute__((visibility("hidden"))) const char* DnFbIcuLookupName(const char* file)
{
    static std::once_flag once;
    std::call_once(once, [] { DnFbIcuRealDlopen = reinterpret_cast<TDlopen>(dlsym(RTLD_NEXT, "dlopen")); });
    if (!IsIcuName(file) || InstalledName(file))
        return file;
    thread_local std::string missing;
    missing = IcuKnownNames().Folders.front() + "/" + file;
    gMisses.fetch_add(1, std::memory_order_relaxed);
    return missing.c_str();
}
}

// The process's dlopen: asks for the name to pass on, then jumps to the linker's dlopen with the
// caller's return address still on the stack, so the linker sees the real caller.
#if defined(__x86_64__) && defined(__linux__)
asm(R"(
    .text
    .globl dlopen
    .type dlopen, @function
dlopen:
    .cfi_startproc
    endbr64
    pushq %rsi
    .cfi_adjust_cfa_offset 8
    call DnFbIcuLookupName@PLT
    popq %rsi
    .cfi_adjust_cfa_offset -8
    movq %rax, %rdi
    jmp *DnFbIcuRealDlopen(%rip)
    .cfi_endproc
    .size dlopen, .-dlopen
)");
#define DN_FB_ICU_LOOKUP 1
#endif

namespace uFbIcuLookup {

void Prepare()
{
#ifdef DN_FB_ICU_LOOKUP
    DnFbIcuLookupName(nullptr);
    IcuKnownNames();
#endif
}

bool Installed(const QString& name)
{
    const QByteArray n = QFile::encodeName(name);
    return InstalledName(n.constData());
}

int MissesAnswered()
{
    return gMisses.load(std::memory_order_relaxed);
}

bool Active()
{
#ifdef DN_FB_ICU_LOOKUP
    return dlsym(RTLD_DEFAULT, "dlopen") == reinterpret_cast<void*>(&::dlopen)
           && DnFbIcuRealDlopen != nullptr && reinterpret_cast<void*>(DnFbIcuRealDlopen) != reinterpret_cast<void*>(&::dlopen);
#else
    return false;
#endif
}

}   // namespace uFbIcuLookup
