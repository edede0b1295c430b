/*
 * Reads, writes and processes a chunked mesh made of one shared list of positions, submeshes whose
 * vertices index into it, and material names. Loading reads the mesh's name and then its
 * sub-chunks in any order, and computes the boxes only after everything is read. computeNormals
 * averages face normals per position across all submeshes, then builds each vertex's frame, with
 * tangents taken from the first vertex array used as texture coordinates. The mesh owns its
 * submeshes and weight lists through raw pointers, and reset deletes them.
 */
#include "kvx_mesh.h"
#include "nvn_system.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace norvane {
namespace kvx {

namespace {

// kSubmesh must equal the id Submesh::save writes literally, or saved submeshes are not recognised
// on loading.
const uint16_t kMesh = 0x2000;
const uint16_t kPositions = 0xFF00;
const uint16_t kSubmesh = 0x2200;
const uint16_t kMaterialNames = 0x6200;
const uint16_t kWeightList = 0x2300;

typedef mathbase::Vector3T<float> Vec3;

// The check is per component, so a single NaN or infinity in any one component makes the whole
// vector count as not finite.
bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Unit length, or zero when the vector has no usable direction.
Vec3 normalizedOrZero(const Vec3& v) {
    // The negated comparison also turns away a NaN length. For example, (3, 4, 0) has length 5 and
    // becomes (0.6, 0.8, 0).
    const float length = v.length();
    if (!(length > 1e-20f) || !std::isfinite(length)) return Vec3();
    Vec3 n = v * (1.0f / length);
    return isFinite(n) ? n : Vec3();
}

// getMaterialName returns this by reference for a bad index, so it has to outlive every caller.
const std::string kNoName;

} // namespace

Mesh::Mesh() : name(), materialNames(), positions(), submeshes(), bounds(), weightLists() {}

Mesh::~Mesh() { reset(); }

// This deletes the owned submeshes and weight lists, so any pointer to them kept elsewhere dangles
// afterwards.
void Mesh::reset() {
    for (Submesh* submesh : submeshes) delete submesh;
    submeshes.clear();
    for (WeightList* list : weightLists) delete list;
    weightLists.clear();
    materialNames.clear();
    positions.clear();
    name.clear();
    bounds = Bounds();
}

// Negative and too-large indices both give the empty kNoName.
const std::string& Mesh::getMaterialName(int index) const {
    if (index < 0 || index >= static_cast<int>(materialNames.size())) return kNoName;
    return materialNames[index];
}

// With no submeshes this is true. One submesh without frames is enough to make it false.
bool Mesh::hasNormals() const {
    for (const Submesh* submesh : submeshes)
        if (submesh->vertexFrames.empty()) return false;
    return true;
}

void Mesh::clearNormals() {
    for (Submesh* submesh : submeshes) submesh->vertexFrames.clear();
}

bool Mesh::hasWeightList(int index) const {
    return index >= 0 && index < static_cast<int>(weightLists.size()) && weightLists[index] != nullptr;
}

// With no submeshes the previous bounds are kept. An empty submesh's default box is merged in like
// any other.
void Mesh::computeBounds() {
    if (submeshes.empty()) return;
    bounds = submeshes[0]->bounds;
    for (size_t i = 1; i < submeshes.size(); ++i) {
        const Bounds& b = submeshes[i]->bounds;
        if (b.min.x < bounds.min.x) bounds.min.x = b.min.x;
        if (b.min.y < bounds.min.y) bounds.min.y = b.min.y;
        if (b.min.z < bounds.min.z) bounds.min.z = b.min.z;
        if (b.max.x > bounds.max.x) bounds.max.x = b.max.x;
        if (b.max.y > bounds.max.y) bounds.max.y = b.max.y;
        if (b.max.z > bounds.max.z) bounds.max.z = b.max.z;
    }
}

// endChunk follows every sub-chunk, handled or not. A submesh that throws is dropped, the reader
// is unwound to the depth it had before, and loading goes on with the next chunk.
void Mesh::loadChunk(ChunkReader& reader) {
    reader.readString(name);
    while (uint16_t id = reader.nextChunk()) {
        switch (id) {
        case kPositions: reader.readVec3Array(positions); break;
        case kSubmesh: {
            std::unique_ptr<Submesh> submesh(new Submesh());
            submesh->mesh = this;
            const size_t depth = reader.getDepth();
            try {
                submesh->loadChunk(reader);
                // push_back comes before release so that, if push_back throws, the unique_ptr
                // still owns and frees the submesh.
                submeshes.push_back(submesh.get());
                submesh.release();
            } catch (...) {
                reader.unwindTo(depth);
            }
            break;
        }
        case kMaterialNames: {
            // Names are zero-terminated, and bytes after the last zero are dropped. For example,
            // the bytes 'a', 0, 0, 'b' give "a" and "", and the "b" is lost.
            std::string current;
            uint8_t byte = 0;
            while (reader.readByte(byte)) {
                if (byte == 0) {
                    materialNames.push_back(current);
                    current.clear();
                } else {
                    current += static_cast<char>(byte);
                }
            }
            break;
        }
        case kWeightList: break;
        // The chunk is logged and then skipped by the endChunk below.
        default: NVN_LOG("warning", "kvx", "mesh::Unknown chunk with ID=0x%X\n", id); break;
        }
        reader.endChunk();
    }
    // The positions may come after the submeshes that index them: bounds once the whole mesh is read.
    for (Submesh* submesh : submeshes) submesh->computeBounds();
    computeBounds();
}

// Everything is nested inside one kMesh chunk, closed by the last endChunk.
void Mesh::save(ChunkWriter& writer) const {
    writer.beginChunk(kMesh);
    writer.writeString(name);
    writer.writeVec3Array(kPositions, positions);
    for (const Submesh* submesh : submeshes) submesh->save(writer);
    // Every name with its terminating zero, so empty names keep their index.
    writer.beginChunk(kMaterialNames);
    for (const std::string& material : materialNames) writer.writeString(material);
    writer.endChunk();
    writer.endChunk();
}

// Each face adds its unit normal, so faces weigh equally whatever their area, and a position
// shared by several submeshes is smoothed across all of them. With no positions, every submesh is
// left without frames.
void Mesh::computeNormals(bool withTangents) {
    clearNormals();
    const size_t positionCount = positions.size();
    if (positionCount == 0) return;
    std::vector<Vec3> normals(positionCount);
    std::vector<char> used(positionCount, 0);

    // For every position, the current submesh's vertices on it in ascending vertex order, as
    // linked lists; the heads are reset after each submesh, so the work follows the vertex count.
    std::vector<int32_t> head(positionCount, -1);
    std::vector<int32_t> next;
    for (Submesh* submesh : submeshes) {
        const std::vector<uint32_t>& vertices = submesh->vertices;
        const size_t vertexCount = vertices.size();
        // Texture coordinates only count when there is one per vertex.
        const Submesh::VertexArray* uv = nullptr;
        if (!submesh->vertexArrays.empty() && submesh->vertexArrays[0]->size() >= vertexCount)
            uv = submesh->vertexArrays[0];
        submesh->vertexFrames.assign(vertexCount, Submesh::VertexFrame());

        next.assign(vertexCount, -1);
        // The walk goes backwards and pushes at the head, so each list comes out ascending. For
        // example, vertices 2 and 5 on position 7 give head 2, with next[2] = 5.
        for (size_t v = vertexCount; v-- > 0;) {
            const uint32_t p = vertices[v];
            if (p >= positionCount) continue;
            next[v] = head[p];
            head[p] = static_cast<int32_t>(v);
        }

        int faceIndex = -1;
        for (const Submesh::Face& face : submesh->faces) {
            ++faceIndex;
            const uint32_t c[3] = {face.corner[0], face.corner[1], face.corner[2]};
            // A corner or a position out of range skips the whole face.
            if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount) continue;
            const uint32_t p[3] = {vertices[c[0]], vertices[c[1]], vertices[c[2]]};
            if (p[0] >= positionCount || p[1] >= positionCount || p[2] >= positionCount) continue;
            const Vec3 e1 = positions[p[1]] - positions[p[0]];
            const Vec3 e2 = positions[p[2]] - positions[p[0]];
            Vec3 n;
            e1.cross(n, e2);
            const float length = n.length();
            const float area = 0.5f * length;
            // The negated comparison also skips a face whose area is NaN.
            if (!(area >= 1e-9f)) {
                std::printf("Face %d in %s has face with area %f, skipped (index=%d, %d, %d)\n", faceIndex,
                            name.c_str(), area, static_cast<int>(p[0]), static_cast<int>(p[1]),
                            static_cast<int>(p[2]));
                continue;
            }
            n *= 1.0f / length;
            if (withTangents && uv) {
                const Vec3& uv0 = (*uv)[c[0]];
                const Vec3& uv1 = (*uv)[c[1]];
                const Vec3& uv2 = (*uv)[c[2]];
                const float du1 = uv1.x - uv0.x, dv1 = uv1.y - uv0.y;
                const float du2 = uv2.x - uv0.x, dv2 = uv2.y - uv0.y;
                // r is infinite when the texture coordinates have no area; the finiteness check
                // below catches this.
                const float r = 1.0f / (du1 * dv2 - du2 * dv1);
                const Vec3 t = (e1 * dv2 - e2 * dv1) * r;
                const Vec3 b = (e2 * du1 - e1 * du2) * r;
                // Texture coordinates without area give no direction: no contribution.
                if (std::isfinite(r) && isFinite(t) && isFinite(b)) {
                    for (int k = 0; k < 3; ++k) {
                        const Vec3& uvc = (*uv)[c[k]];
                        // The tangent goes to every vertex on this position whose texture
                        // coordinate lies within 0.1 of the corner's, so vertices on either side
                        // of a seam keep separate tangents.
                        for (int32_t w = head[p[k]]; w >= 0; w = next[w]) {
                            if (((*uv)[w] - uvc).lengthSquared() < 0.01f) {
                                submesh->vertexFrames[w].tangent += t;
                                submesh->vertexFrames[w].bitangent += b;
                            }
                        }
                    }
                }
            }
            for (int k = 0; k < 3; ++k) {
                normals[p[k]] += n;
                used[p[k]] = 1;
            }
        }
        // Only the heads this submesh set are reset, which keeps the cost proportional to its
        // vertex count.
        for (uint32_t p : vertices)
            if (p < positionCount) head[p] = -1;
    }

    for (size_t p = 0; p < positionCount; ++p) {
        const float length = normals[p].length();
        // Positions that no face touched, or whose normals cancel out, keep their unnormalised
        // sum.
        if (used[p] && length > 1e-8f) normals[p] *= 1.0f / length;
        else std::printf("Ignore a normal\n");
    }

    for (Submesh* submesh : submeshes) {
        const std::vector<uint32_t>& vertices = submesh->vertices;
        // This is the same condition used for uv above, so only vertices that could get tangent
        // contributions are orthogonalised.
        const bool hasUv = !submesh->vertexArrays.empty() && submesh->vertexArrays[0]->size() >= vertices.size();
        for (size_t v = 0; v < vertices.size(); ++v) {
            Submesh::VertexFrame& frame = submesh->vertexFrames[v];
            // A vertex whose position is out of range keeps the default frame normal.
            if (vertices[v] < positionCount) frame.normal = normals[vertices[v]];
            if (!withTangents || !hasUv) continue;
            const Vec3& n = frame.normal;
            // Gram-Schmidt: the tangent is made perpendicular to the normal, and the bitangent
            // perpendicular to both.
            const Vec3 t = normalizedOrZero(frame.tangent - n * n.dot(frame.tangent));
            Vec3 b = frame.bitangent - n * n.dot(frame.bitangent);
            b = normalizedOrZero(b - t * t.dot(b));
            frame.tangent = t;
            frame.bitangent = b;
        }
    }
}

} // namespace kvx
} // namespace norvane
