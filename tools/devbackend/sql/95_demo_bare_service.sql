-- Demo data: a service with neither pictures nor packages, as a new provider's first service looks.
-- Paused, so the approved lists (home, search) stay as the other demo data makes them; its page
-- opens by its id.

set client_min_messages = warning;

insert into public.services (id, provider_id, category_id, title, description, starting_price, currency,
                             service_area, experience_years, status, is_sponsored, created_at)
values
  ('b0000000-0000-4000-8000-000000000007', '00000000-0000-4000-8000-000000000004', 11,
   'Home Staging Consultation', 'Furniture and lighting advice before a property goes on the market.',
   500, 'AED', 'Dubai', null, 'paused', false, now() - interval '3 days');
