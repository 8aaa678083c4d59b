-- Demo data for the administrators' screens: alerts, market reports, AI insights and AI usage.

set client_min_messages = warning;

insert into public.admin_alerts (title, body, severity, is_resolved, created_at) values
  ('New verification request', 'Esther Wanjiku Njeri — Jambo Cafe', 'medium', false, now() - interval '1 hour'),
  ('Payment outside the app reported', 'A user reports being asked to pay a seller directly.', 'high', false, now() - interval '6 hours'),
  ('Spike in failed sign-ins', '312 failed password sign-ins from one network in 10 minutes.', 'critical', false, now() - interval '1 day'),
  ('Listing flagged as spam', '3-Seater Sofa was reported as spam or misleading.', 'other', false, now() - interval '1 day'),
  ('Storage almost full', 'Product pictures use 82% of the storage quota.', 'medium', true, now() - interval '8 days');

insert into public.market_reports (title, summary, details, period, created_at) values
  ('Weekly market report', 'Phones and tablets lead demand in Kampala (+18% views week on week); '
   || 'Nairobi services bookings grew 12%, led by plumbing and cleaning. Average UGX phone price fell 4%.',
   '{"top_categories": ["Phones & Tablets", "Electronics", "Services"], "growth": 0.12}', 'week', now() - interval '1 day'),
  ('Weekly market report', 'Fashion listings doubled ahead of the holidays; Dubai property enquiries steady.',
   null, 'week', now() - interval '8 days');

insert into public.ai_insights (kind, insight_date, summary, details, created_at) values
  ('ceo_daily', current_date, 'Good day: 6 new listings, 3 orders worth UGX 1.3M and 2 new users. '
   || 'Watch the failed sign-in spike and the open payment-outside-the-app report.',
   '{"new_listings": 6, "orders": 3}', now() - interval '2 hours'),
  ('ceo_daily', current_date - 1, 'Quiet day: bookings steady, one verification request waiting.',
   null, now() - interval '26 hours');

insert into public.ai_usage (feature, model, prompt_tokens, completion_tokens, total_tokens, cost_estimate, user_id, created_at)
select f, 'small-model', p, c, p + c, round(((p + c) * 0.000002)::numeric, 6),
       '00000000-0000-4000-8000-00000000000' || u, now() - (h || ' hours')::interval
  from (values ('ceo_daily', 1800, 420, 1, 2), ('market_report', 2400, 650, 1, 24),
               ('listing_assist', 300, 120, 2, 3), ('listing_assist', 280, 110, 2, 30),
               ('listing_assist', 350, 140, 6, 5), ('search_assist', 120, 60, 5, 1),
               ('search_assist', 90, 45, 5, 8), ('chat_assist', 200, 80, 3, 12),
               ('ceo_daily', 1750, 400, 1, 26), ('recommendations', 500, 200, 5, 4)) x(f, p, c, u, h);
