#pragma once
// Image audit: the images of one page that need attention (legacy raster
// format, missing alt text, missing width/height), and the extension helpers
// the WordPress media check shares.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/rows.h"
#include "crawler/records.h"

namespace audit::images {

// One entry per image with at least one problem, in document order.
std::vector<ImageAuditIssue> audit_page_images(const crawler::CrawledPage& page);

// The lower-case text after the last "." of the image URL's path (query and
// fragment excluded); none when the path has no "." or that text is longer
// than five bytes. May be empty when the path ends with ".".
std::optional<std::string> extract_image_extension(std::string_view image_url);

// png, jpg, jpeg, gif, bmp, tiff, tif; compared byte for byte, so pass the
// lower-case form.
bool is_legacy_raster_format(std::string_view extension);

}  // namespace audit::images
