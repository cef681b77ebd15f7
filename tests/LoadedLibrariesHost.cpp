// A host that looks up one component and then says which shared objects its process holds, so
// that a test sees which Qt and which build of the service a host loaded (Linux: from
// /proc/self/maps).
//   zemvo_loaded_libraries_host KEY ID
//     prints "component: <version>" (or "component: none"), then "loaded: <path>" once for each
//     file mapped into the process

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QCoreApplication>

#include <fstream>
#include <iostream>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: zemvo_loaded_libraries_host KEY ID\n";
        return 2;
    }
    // Qt looks for its SQLite driver only once there is an application object.
    QCoreApplication application(argc, argv);
    const std::wstring key = QString::fromLocal8Bit(argv[1]).toStdWString();
    const std::wstring id = QString::fromLocal8Bit(argv[2]).toStdWString();
    const std::shared_ptr<qorv::IProjectComponent> component
        = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(key, id);
    std::cout << "component: " << (component ? std::to_string(component->Version) : "none") << '\n';

    std::ifstream maps("/proc/self/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::string::size_type path = line.find('/');
        if (path != std::string::npos) {
            files.insert(line.substr(path));
        }
    }
    for (const std::string& file : files) {
        std::cout << "loaded: " << file << '\n';
    }
    return 0;
}
