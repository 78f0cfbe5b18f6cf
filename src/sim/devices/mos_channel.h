// The channel current of the MOSFET's short-channel models, levels 2 and 3, in the polarity of
// an NMOS with the drain at or above the source. Level 2 is the bulk-charge model with surface
// mobility degradation (UCRIT, UEXP), velocity saturation (VMAX, NEFF), the short-channel (XJ) and
// narrow-width (DELTA) corrections of the threshold, channel-length modulation from the depletion
// width and weak inversion (NFS). Level 3 is the semi-empirical model: the threshold's drain
// feedback (ETA), the short-channel factor of the junction depth, mobility modulation by the gate
// (THETA), velocity saturation (VMAX) and channel-length modulation by KAPPA.
#pragma once

namespace korva::dev {

// What the channel equations need, at the circuit's temperature.
struct MosChannelModel {
    int level = 2;
    double vto = 0.0, kp = 2e-5, gamma = 0.0, phi = 0.6, lambda = 0.0;
    bool has_lambda = false;
    double cox = 0.0;    // F/m^2; 0 without TOX
    double nsub = 0.0;   // cm^-3
    double nfs = 0.0;    // cm^-2
    double xj = 0.0;     // m
    double ld = 0.0;     // m
    double delta = 0.0;  // width effect on the threshold
    double pb = 0.8;     // junction potential, bounds the pinched-off channel's shortening
    double vt = 0.0;     // thermal voltage
    // Level 2.
    double ucrit = 1e4, uexp = 0.0, neff = 1.0;
    // Level 3.
    double theta = 0.0, eta = 0.0, kappa = 0.2;
    // Both: velocity saturation (m/s; 0: none) and the mobility it needs (cm^2/V s).
    double vmax = 0.0, uo = 600.0;
};

struct MosChannelPoint {
    double id = 0.0, gm = 0.0, gds = 0.0, gmb = 0.0, vth = 0.0, vdsat = 0.0;
};

// The drain current and its slopes at vgs, vds >= 0 and vbs for a channel of effective width
// weff and length leff (metres); mult multiplies the current.
MosChannelPoint mos_channel(const MosChannelModel& m, double weff, double leff, double mult,
                            double vgs, double vds, double vbs);

}  // namespace korva::dev
