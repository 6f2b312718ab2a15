#pragma once
// Shader bodies of the GL renderer. Each is valid GLSL 3.30 core and GLSL ES 3.00 once a
// #version line is put in front ("#version 330 core" here, "#version 300 es" on phones):
// explicit precision, layout locations only on vertex inputs and fragment outputs, no
// texture2D/gl_FragColor, textureLod where sampling happens in non-uniform flow.
//
// Colours arrive in display (sRGB-like) values; lighting works on their square (a cheap
// gamma-2 linearisation) and the result goes back through a soft shoulder and a square root.

namespace eng::render::shaders {

// Lit meshes. Built in variants by #define lines put after the #version line:
// SHADOWS (sample the sun's shadow map), TEXTURED (multiply by u_tex), GLOSSY (specular and rim
// per pixel, for shiny materials), PER_PIXEL (fog, the soft shoulder and the way back to display
// values worked out per pixel: the reference the fast path is held to), FOG (mix in the fog by
// depth; left out for what lies wholly nearer than the fog's start, where it adds nothing),
// IN_SHADE (the fast path without SHADOWS, coloured as a point in shadow: for faces turned from
// the sun, which lie in their own shade, so the lookup would only say so).
//
// The fast path (plain materials, neither textured nor glossy, nor PER_PIXEL) lights per
// vertex: our meshes are low-poly, flat faces carry one normal, and on a software rasteriser
// every value interpolated and every instruction per pixel counts. Its vertices hand over two
// display colours (with the shoulder), what a point gets in the sun and in shadow, and the view
// depth; its pixels look up the shadow (with the map's border fade), pick between the colours
// and mix in the fog by depth. On a face of one colour that is the same picture (but for the
// shoulder, which comes before the fog here, after it per pixel); across a smooth face the
// colours blend in display values instead of linear ones.
// The split path (TEXTURED, GLOSSY or PER_PIXEL) hands over the colour and the light in linear
// values and finishes per pixel.
//
// Per-vertex: 0 pos, 1 normal, 2 uv, 11 colour (white unless the mesh has colours). Per-instance:
// 3..6 model columns, 7 colour, 8 emissive, 9 params (roughness, unlit, double-sided), 10 uv
// scale/offset.
inline constexpr const char* kMeshVS = R"(
#if defined(TEXTURED) || defined(GLOSSY) || defined(PER_PIXEL)
#define SPLIT
#endif
precision highp float;
invariant gl_Position;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emissive;
layout(location = 9) in vec4 i_params;
layout(location = 10) in vec4 i_uvST;
layout(location = 11) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
uniform vec3 u_sunDir;      // towards the sun
uniform vec3 u_sunColor;    // linear, times intensity
uniform vec3 u_skyAmb;      // linear ambient from above
uniform vec3 u_groundAmb;   // linear ambient from below
#ifdef SPLIT
out vec4 v_albedo;          // linear colour, alpha
out vec3 v_lit;             // light on a sunlit point
out vec3 v_shade;           // light on a point in shadow
out vec4 v_emit;            // added after lighting; w: 1 lit, 0 unlit (colour as is)
#else
#ifdef SHADOWS
out vec4 v_shade;           // display colour in shadow, alpha
out vec4 v_lit;             // display colour in the sun, view depth
#else
out vec4 v_color;           // display colour, alpha
out float v_depth;          // view depth
#endif
#endif
#ifdef GLOSSY
out vec3 v_worldPos;
out vec3 v_normal;
out vec3 v_gloss;           // specular exponent, specular strength, rim strength
#elif defined(SPLIT)
out vec3 v_specular;            // sun highlight where sunlit
#endif
#ifdef TEXTURED
out vec2 v_uv;
#endif
#ifdef SHADOWS
uniform mat4 u_shadowMat;
uniform float u_normalOffset;
out vec3 v_shadowPos;
#endif
#ifndef SPLIT
// Linear colour to display values: the soft shoulder of lit colours above 0.8 (lit: 1 lit,
// 0 unlit) and the square root.
vec3 Display(vec3 col, float lit) {
  vec3 over = max(col - 0.8, 0.0);
  col -= (over - over / (1.0 + over * 5.0)) * lit;
  return sqrt(col);
}
#endif
void main() {
  mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
  vec4 wp = m * vec4(a_pos, 1.0);
  // Normals through the cofactor matrix (inverse transpose up to scale), sign-fixed for mirrors.
  vec3 c0 = i_m0.xyz;
  vec3 c1 = i_m1.xyz;
  vec3 c2 = i_m2.xyz;
  vec3 x12 = cross(c1, c2);
  float flip = dot(c0, x12) < 0.0 ? -1.0 : 1.0;
  vec3 n = normalize((x12 * a_normal.x + cross(c2, c0) * a_normal.y + cross(c0, c1) * a_normal.z) * flip);
  // Double-sided: light the side that faces the camera.
  if (i_params.z > 0.5 && dot(n, u_camPos - wp.xyz) < 0.0) n = -n;
  float ndl = dot(n, u_sunDir);
  float lambert = max(ndl, 0.0);
  float wrap = clamp((ndl + 0.4) / 1.4, 0.0, 1.0);
  vec3 ambient = mix(u_groundAmb, u_skyAmb, n.y * 0.5 + 0.5);
  float lit = 1.0 - i_params.y;
  vec3 litLight = mix(vec3(1.0), ambient + u_sunColor * (lambert * 0.85 + wrap * 0.15), lit);
  vec3 shadeLight = mix(vec3(1.0), ambient + u_sunColor * (wrap * 0.06), lit);
  float rough = clamp(i_params.x, 0.04, 1.0);
  vec3 gloss = vec3(exp2(9.0 * (1.0 - rough) + 1.5), (1.0 - rough) * (1.0 - rough) * 1.4 * lit, 0.22 * lit);
  vec4 color = i_color * a_color;
  vec3 albedo = color.rgb * color.rgb;
  vec3 emit = i_emissive.rgb * i_emissive.rgb * i_emissive.a;
#ifdef GLOSSY
  v_gloss = gloss;
  v_normal = n;
  v_worldPos = wp.xyz;
#else
  vec3 V = normalize(u_camPos - wp.xyz);
  float nv = clamp(dot(n, V), 0.0, 1.0);
  vec3 rim = u_skyAmb * ((1.0 - nv) * (1.0 - nv) * (1.0 - nv) * gloss.z);
  litLight += rim;
  shadeLight += rim;
  vec3 H = normalize(u_sunDir + V);
  vec3 specular = u_sunColor * (pow(max(dot(n, H), 0.0), gloss.x) * gloss.y * step(0.0, ndl));
#endif
#ifdef TEXTURED
  v_uv = a_uv * i_uvST.xy + i_uvST.zw;
#endif
#ifdef SHADOWS
  // Normal offset: look the shadow up a little off the surface, more at grazing light.
  vec3 sp = wp.xyz + n * (u_normalOffset * (1.5 - clamp(ndl, 0.0, 1.0)));
  v_shadowPos = (u_shadowMat * vec4(sp, 1.0)).xyz;
#endif
  gl_Position = u_viewProj * wp;
#ifdef SPLIT
  v_albedo = vec4(albedo, color.a);
  v_lit = litLight;
  v_shade = shadeLight;
  v_emit = vec4(emit, lit);
#ifndef GLOSSY
  v_specular = specular;
#endif
#else
  // The view depth is the clip w of a perspective projection.
  vec3 sunlit = Display(albedo * litLight + emit + specular, lit);
#ifdef SHADOWS
  v_shade = vec4(Display(albedo * shadeLight + emit, lit), color.a);
  v_lit = vec4(sunlit, gl_Position.w);
#else
#ifdef IN_SHADE
  v_color = vec4(Display(albedo * shadeLight + emit, lit), color.a);
#else
  v_color = vec4(sunlit, color.a);
#endif
  v_depth = gl_Position.w;
#endif
#endif
}
)";

inline constexpr const char* kMeshFS = R"(
#if defined(TEXTURED) || defined(GLOSSY) || defined(PER_PIXEL)
#define SPLIT
#endif
precision highp float;
#ifdef SPLIT
in vec4 v_albedo;
in vec3 v_lit;
in vec3 v_shade;
in vec4 v_emit;
uniform vec3 u_fogColor;    // linear
uniform vec2 u_fog;         // start, 1 / (end - start), along the view axis
uniform vec2 u_depthToView; // view depth = x / (y - window depth)
#else
uniform vec3 u_fogColor;    // linear
uniform vec2 u_fog;         // start, 1 / (end - start), along the view axis
#ifdef SHADOWS
in vec4 v_shade;
in vec4 v_lit;
#else
in vec4 v_color;
in float v_depth;
#endif
#endif
#ifdef GLOSSY
in vec3 v_worldPos;
in vec3 v_normal;
in vec3 v_gloss;
uniform vec3 u_camPos;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_skyAmb;
#elif defined(SPLIT)
in vec3 v_specular;
#endif
layout(location = 0) out vec4 o_color;
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_tex;
#endif
#ifdef SHADOWS
precision highp sampler2DShadow;
in vec3 v_shadowPos;
uniform highp sampler2DShadow u_shadowMap;
uniform float u_shadowTexel;  // in uv

// 0 in shadow .. 1 in the sun.
float ShadowTaps(vec3 p) {
  // A soft edge from two bilinear comparisons half a texel diagonally either side: a 3x3-texel
  // footprint, the same for every pixel (a pattern that changed from pixel to pixel would show
  // as a screen of dots on soft edges), for the price of two taps (every tap costs dearly on a
  // software rasteriser).
  vec2 o = vec2(0.5, 0.5) * u_shadowTexel;
  float s = textureLod(u_shadowMap, vec3(p.xy + o, p.z), 0.0);
  s += textureLod(u_shadowMap, vec3(p.xy - o, p.z), 0.0);
  return s * 0.5;
}

// The taps, faded out over the outer fifth of the map (and beyond its far end): no hard border.
// Per pixel: a big face can reach past the map at all its corners and still be shadowed inside.
float ShadowAt(vec3 p) {
  vec2 d = abs(p.xy - 0.5);
  float fade = max(clamp((max(d.x, d.y) - 0.4) * 10.0, 0.0, 1.0), step(1.0, p.z));
  return mix(ShadowTaps(p), 1.0, fade);
}
#endif

void main() {
#ifndef SPLIT
  // Fog by the view depth (interpolated exactly per pixel), mixed in linear values.
#ifdef SHADOWS
  vec3 col = mix(v_shade.rgb, v_lit.rgb, ShadowAt(v_shadowPos));
  float depth = v_lit.w, alpha = v_shade.a;
#else
  vec3 col = v_color.rgb;
  float depth = v_depth, alpha = v_color.a;
#endif
#ifdef FOG
  float f = clamp((depth - u_fog.x) * u_fog.y, 0.0, 1.0);
  col = sqrt(mix(col * col, u_fogColor, f * f * (3.0 - 2.0 * f)));
#endif
  o_color = vec4(col, alpha);
#else
  float sh = 1.0;
#ifdef SHADOWS
  sh = ShadowAt(v_shadowPos);
#endif
  vec4 albedo = v_albedo;
#ifdef TEXTURED
  vec4 t = texture(u_tex, v_uv);
  albedo *= vec4(t.rgb * t.rgb, t.a);
#endif
#ifdef GLOSSY
  vec3 V = normalize(u_camPos - v_worldPos);
  vec3 N = normalize(v_normal);
  float nv = clamp(dot(N, V), 0.0, 1.0);
  float rim = (1.0 - nv) * (1.0 - nv) * (1.0 - nv) * v_gloss.z;
  vec3 H = normalize(u_sunDir + V);
  float specular = pow(max(dot(N, H), 0.0), v_gloss.x) * v_gloss.y * step(0.0, dot(N, u_sunDir));
  vec3 col = albedo.rgb * (mix(v_shade, v_lit, sh) + rim * u_skyAmb) + u_sunColor * (specular * sh) + v_emit.rgb;
#else
  vec3 col = albedo.rgb * mix(v_shade, v_lit, sh) + v_specular * sh + v_emit.rgb;
#endif
  float alpha = albedo.a, lit = v_emit.w;
#ifdef FOG
  float f = clamp((u_depthToView.x / (u_depthToView.y - gl_FragCoord.z) - u_fog.x) * u_fog.y, 0.0, 1.0);
  col = mix(col, u_fogColor, f * f * (3.0 - 2.0 * f));
#endif
  // Lit colours get a soft shoulder above 0.8 so bright ones do not clip flat.
  vec3 over = max(col - 0.8, 0.0);
  col -= (over - over / (1.0 + over * 5.0)) * lit;
  o_color = vec4(sqrt(col), alpha);
#endif
}
)";

// Depth only (shadow casters, outline stencil mask) and the outline ring.
inline constexpr const char* kDepthVS = R"(
precision highp float;
layout(location = 0) in vec3 a_pos;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_viewProj;
uniform vec2 u_offsetNdc;
invariant gl_Position;
void main() {
  mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
  vec4 p = u_viewProj * (m * vec4(a_pos, 1.0));
  p.xy += u_offsetNdc * p.w;
  gl_Position = p;
}
)";

inline constexpr const char* kFlatFS = R"(
precision highp float;
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_color; }
)";

// Sky gradient drawn at the far plane behind everything opaque, in rectangles of the screen
// given in clip x, y. The view ray is linear across the screen, so the vertex shader hands it
// over and the pixels only normalise.
inline constexpr const char* kSkyVS = R"(
precision highp float;
layout(location = 0) in vec2 a_pos;
uniform mat3 u_rayBasis;   // camera right * tan(half fov x), up * tan(half fov y), forward
out vec3 v_ray;
void main() {
  vec2 p = a_pos;
  v_ray = u_rayBasis * vec3(p, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFS = R"(
precision highp float;
in vec3 v_ray;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;   // display values
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_ground;
layout(location = 0) out vec4 o_color;
void main() {
  vec3 dir = normalize(v_ray);
  float y = dir.y;
  float up = clamp(y * 1.25, 0.0, 1.0);
  vec3 col = mix(u_skyHorizon, u_skyTop, mix(up, sqrt(up), 0.6));
  // Below the horizon the haze fades slowly into the ground colour.
  col = mix(col, u_ground, smoothstep(0.0, 0.4, -y) * 0.85);
  float s = max(dot(dir, u_sunDir), 0.0);
  float s2 = s * s;
  float s8 = s2 * s2 * s2 * s2;
  col += u_sunColor * (s8 * s8 * 0.12 + smoothstep(0.9985, 0.9992, s) * 0.6) * step(0.0, y);
  o_color = vec4(col, 1.0);
}
)";

// Text in the world: signed-distance glyphs, anti-aliased by screen derivatives, fogged.
inline constexpr const char* kText3DVS = R"(
precision highp float;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
out vec2 v_uv;
out vec4 v_color;
out float v_dist;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_dist = length(a_pos - u_camPos);
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

inline constexpr const char* kText3DFS = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in float v_dist;
uniform sampler2D u_font;
uniform vec2 u_atlasSize;
uniform float u_sdfUnit;     // distance-field value per glyph pixel
uniform vec3 u_fogColor;     // display values
uniform vec2 u_fog;
layout(location = 0) out vec4 o_color;
void main() {
  float s = texture(u_font, v_uv).r * 255.0 - 128.0;
  vec2 tc = v_uv * u_atlasSize;
  float texelsPerPixel = max(0.5 * (length(dFdx(tc)) + length(dFdy(tc))), 1e-4);
  float a = clamp(s / u_sdfUnit / texelsPerPixel + 0.5, 0.0, 1.0);
  float f = clamp((v_dist - u_fog.x) * u_fog.y, 0.0, 1.0);
  vec3 c = mix(v_color.rgb, u_fogColor, f * f * (3.0 - 2.0 * f));
  o_color = vec4(c, v_color.a * a);
}
)";

// The 2D overlay: rounded rectangles (SDF), images, radial fills and glyphs in one shader.
inline constexpr const char* kOverlayVS = R"(
precision highp float;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_shape;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec4 v_shape;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_shape = a_shape;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFS = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec4 v_shape;   // rect: half w, half h, radius, 0 | text: px per glyph px, -, -, 1 | radial: outer, inner, fill, 2
uniform sampler2D u_tex;   // the image, or for text the glyph atlas
uniform float u_sdfUnit;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 t = texture(u_tex, v_uv);
  float s = t.r * 255.0 - 128.0;
  vec4 c = v_color;
  float mode = v_shape.w;
  if (mode < 0.5) {
    vec2 q = abs(v_local) - v_shape.xy + v_shape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
    c *= t;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  } else if (mode < 1.5) {
    c.a *= clamp(s / u_sdfUnit * v_shape.x + 0.5, 0.0, 1.0);
  } else {
    float len = length(v_local);
    float a = clamp(v_shape.x - len + 0.5, 0.0, 1.0) * clamp(len - v_shape.y + 0.5, 0.0, 1.0);
    if (v_shape.z < 0.9999) {
      float ang = atan(v_local.x, -v_local.y) / 6.2831853;
      if (ang < 0.0) ang += 1.0;
      float arc = 6.2831853 * max(len, 1.0);
      a *= clamp((v_shape.z - ang) * arc + 0.5, 0.0, 1.0) * clamp(ang * arc + 0.5, 0.0, 1.0);
    }
    c.a *= a;
  }
  o_color = c;
}
)";

}  // namespace eng::render::shaders
