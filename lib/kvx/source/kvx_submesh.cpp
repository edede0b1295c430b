/*
 * Holds one part of a mesh: faces whose corners index the submesh's vertices, which in turn index
 * the owning mesh's positions, along with vertex arrays and a material index. Loading reads a
 * one-byte material index and then sub-chunks, where a face or vertex list that fails to read is
 * left empty instead of stopping the load. It also loads and saves weight lists, each a key with
 * its pairs.
 */
#include "kvx_mesh.h"
#include "nvn_system.h"

#include <memory>

namespace norvane {
namespace kvx {

namespace {
const uint16_t kFaces = 0xFF30;
const uint16_t kVertices = 0xFF60;
const uint16_t kVertexArray = 0xFF10;
} // namespace

// mesh stays null until the owner sets it, and computeBounds needs it.
Submesh::Submesh() : bounds(), materialIndex(0), mesh(nullptr) {}

Submesh::~Submesh() { reset(); }

void Submesh::reset() {
    faces.clear();
    vertices.clear();
    vertexFrames.clear();
    for (VertexArray* array : vertexArrays) delete array;
    vertexArrays.clear();
    bounds = Bounds();
}

// Vertices out of range are skipped. With no mesh or no valid vertex, the bounds stay default.
void Submesh::computeBounds() {
    bounds = Bounds();
    if (!mesh) return;
    const std::vector<mathbase::Vector3T<float>>& positions = mesh->positions;
    bool first = true;
    for (uint32_t index : vertices) {
        if (index >= positions.size()) continue;
        const mathbase::Vector3T<float>& p = positions[index];
        if (first) {
            bounds.min = bounds.max = p;
            first = false;
            continue;
        }
        if (p.x < bounds.min.x) bounds.min.x = p.x;
        if (p.y < bounds.min.y) bounds.min.y = p.y;
        if (p.z < bounds.min.z) bounds.min.z = p.z;
        if (p.x > bounds.max.x) bounds.max.x = p.x;
        if (p.y > bounds.max.y) bounds.max.y = p.y;
        if (p.z > bounds.max.z) bounds.max.z = p.z;
    }
}

void Submesh::loadChunk(ChunkReader& reader) {
    uint8_t index = 0;
    reader.readByte(index);
    // The index is a single byte in both directions, so save truncates it; for example, 300 is
    // written as 44.
    materialIndex = index;
    while (uint16_t id = reader.nextChunk()) {
        switch (id) {
        case kVertexArray: {
            std::unique_ptr<VertexArray> array(new VertexArray());
            reader.readVec3Array(*array);
            // An exception from readVec3Array leaves this function, and the unique_ptr frees the
            // array.
            vertexArrays.push_back(array.get());
            array.release();
            break;
        }
        case kFaces:
            try {
                reader.readFaceArray(faces);
            } catch (...) {
                // Loading continues with an empty face list.
                faces.clear();
            }
            break;
        case kVertices:
            try {
                reader.readU32Array(vertices);
            } catch (...) {
                vertices.clear();
            }
            break;
        default:
            NVN_LOG("warning", "kvx", "Submesh: Unknown chunk with ID=0x%X\n", id);
            break;
        }
        reader.endChunk();
    }
}

void Submesh::save(ChunkWriter& writer) const {
    // This literal must match kSubmesh in kvx_mesh.cpp.
    writer.beginChunk(0x2200);
    writer.writeByte(static_cast<uint8_t>(materialIndex));
    writer.writeFaceArray(kFaces, faces);
    writer.writeU32Array(kVertices, vertices);
    // Every array is written, empty ones too: an array's place in the list is its meaning.
    for (const VertexArray* array : vertexArrays) writer.writeVec3Array(kVertexArray, *array, true);
    writer.endChunk();
}

void WeightList::loadChunk(ChunkReader& reader) {
    // The key comes first and then the pairs, in the order save writes them.
    reader.readU32(key);
    reader.readPairArray(pairs);
}

void WeightList::save(ChunkWriter& writer) const {
    writer.beginChunk(0x2300);
    writer.writeU32(key);
    for (const IndexWeight& pair : pairs) writer.writePair(pair);
    writer.endChunk();
}

} // namespace kvx
} // namespace norvane
