// Build-time tool: turns the files under resources/ into a C++ table of
// name -> bytes. Usage: EmbedResources <out.cpp> <name> <file> [<name> <file>...]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || (argc - 2) % 2 != 0) {
        std::cerr << "usage: EmbedResources out.cpp [name file]...\n";
        return 2;
    }
    std::ostringstream out;
    out << "// Generated from the files under resources/; do not edit.\n"
           "#include \"platform/ResourceTable.h\"\n#include <cstddef>\n\nnamespace {\n";
    std::vector<std::string> names;
    for (int i = 2; i < argc; i += 2) {
        std::ifstream in(argv[i + 1], std::ios::binary);
        if (!in) {
            std::cerr << "EmbedResources: cannot read " << argv[i + 1] << "\n";
            return 1;
        }
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t index = names.size();
        names.push_back(argv[i]);
        out << "const char kData" << index << "[] =\n\"";
        size_t col = 0;
        for (unsigned char c : data) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out << buf;
            if (++col == 40) {
                out << "\"\n\"";
                col = 0;
            }
        }
        out << "\";\nconstexpr std::size_t kSize" << index << " = " << data.size() << ";\n";
    }
    out << "struct Entry { const char* name; const char* data; std::size_t size; };\n"
           "const Entry kEntries[] = {\n";
    for (size_t i = 0; i < names.size(); ++i)
        out << "    {\"" << names[i] << "\", kData" << i << ", kSize" << i << "},\n";
    out << "    {nullptr, nullptr, 0}\n};\n} // namespace\n\n"
           "namespace zl {\nstd::string_view FindResource(std::string_view name)\n{\n"
           "    for (const Entry* e = kEntries; e->name; ++e)\n"
           "        if (name == e->name)\n"
           "            return std::string_view(e->data, e->size);\n"
           "    return {};\n}\n} // namespace zl\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    return file ? 0 : 1;
}
