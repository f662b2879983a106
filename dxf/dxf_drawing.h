#pragma once
// The drawing sink of a DXF file: world entities (geometry/entities.h,
// already mapped) handed to the file's entity writers on one layer, counted.
#include <cstdint>
#include <string>

#include "dxf/dxf_writer.h"
#include "geometry/drawing_sink.h"

namespace rl {

class DxfDrawing final : public DrawingSink {
 public:
  DxfDrawing(DxfFile& file, std::string layer) : file_(file), layer_(std::move(layer)) {}
  // Throws DxfError.
  void add(const Entity& entity) override;
  void addText(const TextEntity& text) override;
  // The layer of the entities added from now on.
  void setLayer(std::string layer) { layer_ = std::move(layer); }
  std::int64_t entities() const { return entities_; }  // TEXT too
  std::int64_t texts() const { return texts_; }

 private:
  DxfFile& file_;
  std::string layer_;
  std::int64_t entities_ = 0;
  std::int64_t texts_ = 0;
};

}  // namespace rl
