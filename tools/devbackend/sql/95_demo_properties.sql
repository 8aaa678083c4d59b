-- Demo data: a property listed without pictures and without a type (a room Amina lets in Ntinda),
-- so the feed and the property page show their placeholder picture and no type badge.

set client_min_messages = warning;

insert into public.properties (id, broker_id, property_type, title, description, price, currency, country,
                               city, address, bedrooms, bathrooms, parking_spaces, square_feet,
                               status, is_sponsored, created_at)
values
  ('c0000000-0000-4000-8000-000000000007', '00000000-0000-4000-8000-000000000002', null,
   'Room to Let, Ntinda', null, 450000, 'UGX', 'Uganda', 'Kampala', '', 1, null, null, null,
   'approved', false, now() - interval '20 days');
