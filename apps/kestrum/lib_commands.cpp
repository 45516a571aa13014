// kestrum lib ...: commands on library files.
#include <cstdio>
#include <functional>
#include <map>

#include "apps/kestrum/cli.h"
#include "apps/kestrum/library_file.h"
#include "apps/kestrum/render.h"

namespace cli {

namespace {

// Returns the parsed ID. On a bad ID it reports a usage error and stores that code in *code, so
// the caller must start *code at kOk and only read it when the result is empty.
std::optional<DWORD> IdArgument(const std::string& idText, int* code)
{
    std::optional<DWORD> id = ParseId(idText);
    if (!id)
        *code = Fail(kUsage, "'" + idText + "' is not an ID (decimal, or hexadecimal with 0x)");
    return id;
}

// Follows the same pattern as IdArgument: returns nullptr and sets *code to kFailed when the
// library has no item with this ID, and leaves *code untouched when the item is found.
CZELResItem* FindItem(CZELKestrum& lib, const std::string& file, DWORD id, int* code)
{
    CZELResItem* item = lib.GetResItem(id);
    if (!item)
        *code = Fail(kFailed, file + ": no resource with ID " + FormatId(id));
    return item;
}

// The library in the command's FILE and its item of the command's ID.
CZELResItem* LoadItem(const Arguments& args, CZELKestrum& lib, int* code)
{
    const std::string& file = args.positional[0];
    // The ID is parsed before the file is opened, so a malformed ID is reported without reading
    // the library at all.
    std::optional<DWORD> id = IdArgument(args.positional[1], code);
    if (!id)
        return nullptr;
    *code = LoadLibraryFile(file, lib);
    if (*code != kOk)
        return nullptr;
    return FindItem(lib, file, *id, code);
}

// Loads the library read-only and prints one row per item, then a totals line. Name and keyword go
// through Printable before they are printed.
int List(const Arguments& args)
{
    if (args.positional.size() != 1)
        return Fail(kUsage, "usage: kestrum lib list FILE");
    const std::string& path = args.positional[0];
    CZELKestrum lib;
    if (int code = LoadLibraryFile(path, lib))
        return code;
    CZELResList* list = lib.GetResList();
    std::printf("%-12s %-7s %10s  %-24s %s\n", "ID", "TYPE", "BYTES", "NAME", "KEYWORD");
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CZELResItem* item = list->GetNext(pos);
        std::printf("%-12s %-7s %10u  %-24s %s\n", FormatId(item->GetID()).c_str(), TypeName(item->GetType()).c_str(),
                    item->GetDataSize(), Printable(item->GetName().GetString()).c_str(),
                    Printable(item->GetKeyword().GetString()).c_str());
    }
    std::printf("%d resources, %u bytes\n", static_cast<int>(list->GetCount()), lib.GetDataSize());
    return kOk;
}

int Add(const Arguments& args)
{
    // --type is required here, while --name and --keyword default to empty strings.
    if (args.positional.size() != 2 || !args.Option("type"))
        return Fail(kUsage, "usage: kestrum lib add FILE PATH --type TYPE [--name NAME] [--keyword KEYWORD]");
    const std::string& file = args.positional[0];
    const std::string& source = args.positional[1];
    std::optional<DWORD> type = TypeFromName(*args.Option("type"));
    if (!type)
        return Fail(kUsage, "unknown type '" + *args.Option("type") + "' (icon, cursor, image, gif, video, html, flash)");

    CZELResItem resource;
    // The source is read and checked before ChangeLibraryFile takes the library's lock, so a bad
    // source fails without touching the library.
    if (int code = ReadResource(source, *type, file, "the library", resource))
        return code;
    resource.SetName(CString(args.Option("name").value_or("")));
    resource.SetKeyword(CString(args.Option("keyword").value_or("")));

    DWORD id = 0;
    // With create set, a missing library starts out empty. The lambda may run more than once, each
    // time on a fresh library. So it copies resource into a new heap item on every run, and id,
    // captured by reference, holds the ID from the last run.
    int code = ChangeLibraryFile(file, true, [&](CZELKestrum& lib) {
        auto* item = new CZELResItem;
        *item = resource;
        lib.AddResource(item);
        // Take an item that holds 0xFFFFFFFF: the next ID wraps to 0 and the high bit is clear. A
        // non-kOk return then makes ChangeLibraryFile leave the file as it was.
        id = item->GetID();
        // Local IDs lie from 0x80000000 up; past 0xFFFFFFFF the next one
        // wraps to 0, which would read as a database ID.
        if (!(id & 0x80000000u))
            return Fail(kFailed, file + ": no IDs left in the library (an item holds ID 0xFFFFFFFF); "
                                        "the file was left as it is");
        return kOk;
    });
    // The new ID is printed only after the save succeeds.
    if (code == kOk)
        std::printf("%s\n", FormatId(id).c_str());
    return code;
}

int Extract(const Arguments& args)
{
    if (args.positional.size() != 3)
        return Fail(kUsage, "usage: kestrum lib extract FILE ID OUT");
    // The output path is checked against the library path before anything is loaded.
    if (int code = RefuseOutputOnInput(args.positional[2], args.positional[0], "the library"))
        return code;
    CZELKestrum lib;
    int code = kOk;
    CZELResItem* item = LoadItem(args, lib, &code);
    // On success the result is SaveItemAs's code; otherwise it is the code LoadItem reported.
    return item ? SaveItemAs(*item, args.positional[2]) : code;
}

int Render(const Arguments& args)
{
    if (args.positional.size() != 3)
        return Fail(kUsage, "usage: kestrum lib render FILE ID OUT.png [--size WxH] [--cut]");
    std::optional<RenderSize> size;
    // --size is validated before any file is opened. For example, "64x48" yields 64 by 48, and
    // without the option the item's own size is used.
    if (auto text = args.Option("size")) {
        size = ParseRenderSize(*text);
        if (!size)
            return Fail(kUsage, "'" + *text + "' is not a size such as 64x48 (1 to 8192 pixels each way)");
    }
    if (int code = RefuseOutputOnInput(args.positional[2], args.positional[0], "the library"))
        return code;
    CZELKestrum lib;
    int code = kOk;
    CZELResItem* item = LoadItem(args, lib, &code);
    if (!item)
        return code;
    std::string png;
    std::string error;
    // Any rendering error is prefixed with the library path and the item's ID.
    if (!RenderItem(*item, size, args.Flag("cut"), &png, &error))
        return Fail(kFailed, args.positional[0] + ": " + FormatId(item->GetID()) + ": " + error);
    return WriteOutput(args.positional[2], png.data(), png.size());
}

int Remove(const Arguments& args)
{
    if (args.positional.size() != 2)
        return Fail(kUsage, "usage: kestrum lib remove FILE ID");
    const std::string& file = args.positional[0];
    int code = kOk;
    std::optional<DWORD> id = IdArgument(args.positional[1], &code);
    if (!id)
        return code;
    // create is false, so a missing library is reported rather than made. The lambda returns code:
    // it stays kOk when the item is found and removed, so the library is saved, and it becomes
    // kFailed from FindItem otherwise, so the file is left as it is.
    return ChangeLibraryFile(file, false, [&](CZELKestrum& lib) {
        CZELResItem* item = FindItem(lib, file, *id, &code);
        if (item)
            lib.RemoveItem(item);
        return code;
    });
}

} // namespace

int RunLib(const std::vector<std::string>& words)
{
    // The table is built once, on the first call. The first word picks the subcommand, and the
    // rest are parsed as its arguments.
    static const std::map<std::string, std::function<int(const Arguments&)>> commands = {
        {"list", List}, {"add", Add}, {"extract", Extract}, {"remove", Remove}, {"render", Render}};
    if (words.empty())
        return Fail(kUsage, "usage: kestrum lib list|add|extract|remove|render ...");
    auto it = commands.find(words[0]);
    if (it == commands.end())
        return Fail(kUsage, "unknown lib command '" + words[0] + "'");
    std::string error;
    // Every subcommand gets the same value options and the same flag, and each command reads only
    // the ones it uses.
    std::optional<Arguments> args =
        Parse({words.begin() + 1, words.end()}, {"type", "name", "keyword", "size"}, {"cut"}, &error);
    if (!args)
        return Fail(kUsage, error);
    return it->second(*args);
}

} // namespace cli
