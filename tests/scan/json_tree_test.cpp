/*
 * Checks the JSON text of a small tree byte for byte, including a name that is not valid UTF-8.
 */
#include "engines/scan/json_tree.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(JsonTree, WritesNestedNodesWithExactBytesRecoverable) {
    auto root = quiva::make_file_info("r", "/r", 8, true);
    root->children.push_back(quiva::make_file_info(std::string("q\"\\\n\xff\xc3\xa9"), std::string("/r/q\"\\\n\xff\xc3\xa9"), 8, false));
    root->children.push_back(quiva::make_file_info("e", "/r/e", 0, true));
    std::ostringstream out;
    quiva::write_json_tree(out, root);
    EXPECT_EQ(out.str(),
              "{\"name\":\"r\",\"path\":\"/r\",\"size\":8,\"is_directory\":true,\"children\":["
              "{\"name\":\"q\\\"\\\\\\u000a\\udcff\xc3\xa9\",\"path\":\"/r/q\\\"\\\\\\u000a\\udcff\xc3\xa9\","
              "\"size\":8,\"is_directory\":false,\"children\":[]},"
              "{\"name\":\"e\",\"path\":\"/r/e\",\"size\":0,\"is_directory\":true,\"children\":[]}]}\n");
}
