// make_sounds: writes rebote.wav, buena.wav and mala.wav, the bounce, return and miss effects.
#include "common/Generator.h"
#include "sounds/Effects.h"
#include "sounds/WaveWriter.h"

using namespace assets;

int main(int argc, char** argv) {
    return runGenerator(argc, argv, [](const std::string& folder) {
        writeFile(folder + "/rebote.wav", encodeWave(bounceEffect()));
        writeFile(folder + "/buena.wav", encodeWave(returnEffect()));
        writeFile(folder + "/mala.wav", encodeWave(missEffect()));
    });
}
