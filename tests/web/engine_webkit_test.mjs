// The page's scenarios (engine_scenarios.mjs) in webkit.
import { describeEngine } from './engine_scenarios.mjs';

describeEngine('webkit');
