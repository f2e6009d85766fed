/*
 * Turns a list of PNG pictures into one .pg8 archive entry, one frame per picture in list order.
 */
#include "standin_picture.h"

#include "graphics/pg8_writer.h"
#include "graphics/resource_table_writer.h"
#include "resources/archive_writer.h"

namespace standin {

bool AddAnimation(ArchiveWriter& archive, const std::string& file, const std::vector<std::pair<std::string, Bytes>>& images,
                  float x, float y) {
    Pg8Writer w;
    for (const auto& [name, png] : images) {
        const int index = w.resources.AddImage(name, png);
        // Nothing has been archived yet, so a refused image leaves the archive as it was.
        if (index < 0) return false;
        w.frames.push_back(MakePictureFrame({MakeLayer(index, x, y)}));
    }
    const Bytes bytes = w.Build();
    // Callers pass the name as UTF-8; the entry is named in CP932.
    return archive.Add(platform::Utf8ToCp932(file), bytes);
}


}  // namespace standin
