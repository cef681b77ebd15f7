#pragma once

// The benchmark programs' own flags, all of the form --NAME=VALUE. No Qt: the cold-start
// program for raw SQLite links no Qt SQL.

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>

namespace zemvo::bench {

class Flags
{
public:
    /// Takes the flags of the names given out of the arguments and leaves the others, in their
    /// order, for Google Benchmark.
    Flags(int& argc, char** argv, std::initializer_list<const char*> names)
    {
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            if (equals != std::string::npos
                && std::find(names.begin(), names.end(), name) != names.end()) {
                m_values[name] = argument.substr(equals + 1);
            } else {
                argv[kept++] = argv[i];
            }
        }
        argc = kept;
    }

    std::string Text(const std::string& name, const std::string& otherwise = std::string()) const
    {
        const auto found = m_values.find(name);
        return found == m_values.end() ? otherwise : found->second;
    }

    /// A value that is not a number reads as 0.
    long long Number(const std::string& name, long long otherwise) const
    {
        const auto found = m_values.find(name);
        return found == m_values.end() ? otherwise
                                       : std::strtoll(found->second.c_str(), nullptr, 10);
    }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace zemvo::bench
